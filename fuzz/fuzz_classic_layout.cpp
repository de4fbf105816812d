// The sales terminal's layout and catalogue-picture readers on arbitrary
// replies: they raise only their own errors, and a picture row holds no more
// than the reference and the picture.
#include "client/classic_pos_repository.h"
#include "fuzz_reply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    readExpectingOnlyOwnErrors([&] { ClassicPosRepository::parseLayout(fuzzReply(data, size)); });
    readExpectingOnlyOwnErrors([&] {
        for (const PosFieldMap& row : ClassicPosRepository::pictureRows(
                 QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)))) {
            for (const PosFieldMap::Field& field : row) {
                require(field.name == u"Referencia" || field.name == u"Imagem");
            }
        }
    });
    return 0;
}
