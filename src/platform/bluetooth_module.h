#pragma once

class PrinterLink;

// The printer link over Bluetooth. QtBluetooth is loaded at every start for a
// ticket that most sessions print late or never, so the link lives in a
// module (pos_bluetooth.so) loaded the first time a print job asks for it.
// Without the module every operation of the link raises
// PrinterLinkUnavailable, and the reason is logged.
namespace BluetoothModule {

// The one link of the process, to BlueZ on the system bus.
PrinterLink& printerLink();

}  // namespace BluetoothModule
