#pragma once

#include "client/pos_invoice.h"
#include "documents/pos_document_language.h"
#include "documents/printer_config.h"
#include "platform/printer_link.h"
#include "platform/runtime_permissions.h"
#include "settings/config_service.h"

#include <QByteArray>
#include <QCoroTask>
#include <QList>
#include <QString>

// The one way the system prints: reads the printer settings, builds the
// ticket and writes it to the paired Bluetooth printer, then disconnects.
// A ticket counts as printed once the printer has taken all of it and the
// connection is still up after the closing pause. Holds no state; make one
// for every job. Jobs share the process's one link and run one after
// another. Every failure is a plain error for the user.
class ThermalPrinterService {
  public:
    // The stored configuration, the process's Bluetooth link and the
    // platform's permissions.
    ThermalPrinterService();
    ThermalPrinterService(ConfigService config, PrinterLink& link, RuntimePermissions& permissions);

    // The fiscal gate first: a document it stops never reads the settings.
    QCoro::Task<> printInvoice(PosInvoice invoice, PosDocumentLanguage language) const;
    QCoro::Task<> printTextLines(QList<QString> lines) const;
    // The characters of a report line: 48 on 80 mm paper, else 42.
    QCoro::Task<int> configuredTextLineWidth() const;

  private:
    static QCoro::Task<PrinterConfig> _loadPrinterConfig(ConfigService config);
    static QCoro::Task<> _connectAndWrite(QByteArray ticket, PrinterConfig config,
                                          PrinterLink& link, RuntimePermissions& permissions);
    static QCoro::Task<bool> _ensureBluetoothPermission(PrinterLink& link,
                                                        RuntimePermissions& permissions);
    static QCoro::Task<QString> _findPairedPrinterMac(PrinterLink& link, QString configured);
    static QString _normalizeMac(const QString& address);

    ConfigService m_config;
    PrinterLink* m_link;
    RuntimePermissions* m_permissions;
};
