// The printer link over QtBluetooth as a module of its own, loaded by
// BluetoothModule the first time a print job asks for the link.
#include "platform/bluetooth_rfcomm_link.h"

extern "C" Q_DECL_EXPORT PrinterLink* posBluetoothLink() {
    return &BluetoothRfcommLink::instance();
}
