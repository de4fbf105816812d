#include "client/soap_transport.h"

#include "client/shared_functions_transport.h"

std::shared_ptr<const SoapTransport> SoapTransport::standard() {
    static const std::shared_ptr<const SoapTransport> transport =
        std::make_shared<SharedFunctionsTransport>();
    return transport;
}
