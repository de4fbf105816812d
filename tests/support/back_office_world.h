#pragma once

#include "support/back_office_user.h"

#include <QList>
#include <QString>

#include <utility>

// What the test back office keeps between requests. Action handlers read and
// change it, so a test can sell a line and read it back as the server would.
struct BackOfficeWorld {
    struct Table {
        QString number;
        QString name;
    };
    struct Payment {
        QString type;
        QString method;
        QString amount;
    };
    struct Ticket {
        QString number;
        QString table;
        bool closed = false;
        // Opened, and once closed the document it became: "yyyy-MM-dd HH:mm:ss".
        QString date{};
        QString vatNumber{};
        QList<Payment> payments{};
        QString docType{};
        QString series{};
        QString documentNumber{};
        QString customerName{};
        QString email{};
        QString paymentType{};
        QString amount{};
    };
    struct Line {
        QString ticket{};
        int number = 0;
        QString reference{};
        QString description{};
        QString quantity{};
        QString unitPrice{};
        // VAT included in the price, in percent.
        QString taxRate = QStringLiteral("23");
        // The options and notes of the line, as the server lists them.
        QString flavours{};
    };
    struct Product {
        QString reference;
        QString description;
        QString price;
        QString unit = QStringLiteral("Un");
        QString family{};
        bool stock = true;
        bool service = false;
        QString quantity = QStringLiteral("0");
        QString taxRate = QStringLiteral("23");
        // The picture the catalogue names (Imagem): an address or a path on the server.
        QString image{};
        // The EAN or other code printed on the article; a search for it finds it.
        QString barcode{};
        // The company that keeps the article (Empresa); empty: every company.
        QString company{};
    };
    // A customer ("C") or supplier ("F") of the register; fields beyond
    // code, name and VAT number under the register's own names (Morada1,
    // Localidade, E_Mail, ...).
    struct Entity {
        QString code;
        QString name;
        QString vatNumber;
        QString kind = QStringLiteral("C");
        QList<std::pair<QString, QString>> fields{};
    };
    struct Address {
        QString entity;
        QString code;
        QString text;
    };
    // One entry of a reference list; parent is the country of a state and
    // the state of a city.
    struct Lookup {
        QString code;
        QString name;
        QString parent{};
    };
    struct StockMove {
        QString mode;
        QString entity;
        QString product;
        QString quantity;
        QString grossQuantity;
        QString unit;
        // The company it was booked on (the request's Empresa).
        QString company{};
    };
    // A customer's own price of a product, which a product search for that
    // customer (its Entity) answers instead of the list price.
    struct CustomerPrice {
        QString entity;
        QString reference;
        QString price;
    };
    struct OrderLine {
        QString entity;
        QString address;
        QString product;
        QString quantity;
        QString price;
        QString unit;
        QString discount;
        // The order document that closed it; empty while open.
        QString order{};
    };
    // What a document's e-mail is sent with.
    struct MailAccount {
        QString host = QStringLiteral("127.0.0.1");
        QString port = QStringLiteral("587");
        QString user = QStringLiteral("pos");
        QString password = QStringLiteral("pos-mail");
        QString fromEmail = QStringLiteral("loja@example.com");
        QString secure = QStringLiteral("1");
        QString security = QStringLiteral("TLS");
    };

    QList<Table> tables;
    QList<Ticket> tickets;
    QList<Line> lines;

    // The company's own document type, series and identity.
    QString documentType = QStringLiteral("FS");
    QString companyName = QStringLiteral("Loja de Teste");
    QString companyVat = QStringLiteral("509999999");
    // The company's header on issued documents (Cabecalho), HTML.
    QString companyHeader = QStringLiteral(
        "<p><strong>Loja de Teste</strong></p><p>Rua do Comércio, 1<br/>1100-001 "
        "Lisboa</p><p>NIF: 509999999</p>");
    // Whether issued documents carry their unique id (uNike), as "FS A/1".
    bool uniqueIds = false;
    // POS.Close answers as accepted but leaves the ticket open on its table,
    // as a server that has not finished the close yet.
    bool closeKeepsTicketOpen = false;
    // This many fiscal reads (POS.Get 2.0) of an issued document answer it
    // still without its identity (number, ATCUD, QR), as while it is signed.
    int fiscalReadsWithoutIdentity = 0;
    // Fiscal reads answer without the document's total (Valor_Total), as a
    // server that gives only its net and tax amounts.
    bool fiscalWithoutTotal = false;
    // Fiscal reads answer with the document's own row alone, without its
    // line rows, as a server that lists the lines only in POS.Get 1.0.
    bool fiscalWithoutLines = false;
    QList<Product> products{};
    // When above zero, POS.ReadProduct answers its rows as one document cut
    // into XML_F52E2B61-18A1-11d1-B105-00805F49916B pieces of this many
    // characters, as the server's FOR XML results come.
    int productPieceSize = 0;
    QList<Entity> entities{};
    QList<Address> addresses{};
    QList<Lookup> countries{};
    QList<Lookup> activities{};
    QList<Lookup> states{};
    QList<Lookup> cities{};
    QList<StockMove> stockMoves{};
    QList<CustomerPrice> customerPrices{};
    QList<OrderLine> orderLines{};
    MailAccount mail{};
    // Who signs in with Access.
    QList<BackOfficeUser> users{};
    // A partial close carried out, with the acknowledgement that its ComId
    // gets again; one entry per execution.
    struct PartialClose {
        QString comId;
        QString ticket;
        QString issuedTicket;
        QString reply;
    };
    QList<PartialClose> partialCloses{};
    // A line of a pending entry (POS.Entry), kept per table or command until
    // the entry is committed to the table's ticket.
    struct EntryLine {
        QString table;
        int number = 0;
        QString reference;
        QString description;
        int quantity = 0;
        QString unitPrice;
        QString position;
    };
    QList<EntryLine> entryLines{};
    // The customer a command number is registered for (POS.Command).
    struct CommandCard {
        QString number;
        QString name;
        QString phone;
        QString ticket;
    };
    QList<CommandCard> commandCards{};
    // A contract request carried out, with the answer that its RequestId
    // gets again and how often that identifier came.
    struct ContractAnswer {
        QString requestId;
        QByteArray reply;
        int received = 1;
    };
    QList<ContractAnswer> contractAnswers{};
    // How many times the server carried each kind of change out; a repeat
    // answered from its request identifier is not counted.
    struct Executions {
        int orderLines = 0;
        int orders = 0;
        int stockBookings = 0;
        // Customers and suppliers created, over Mob or over SX.
        int entitiesCreated = 0;
    };
    Executions executions{};
    // A back-office change carried out, with the answer that its ComId gets
    // again without the change being carried out twice.
    struct ChangeAnswer {
        QString comId;
        QByteArray reply;
        int status = 200;
        int received = 1;
    };
    QList<ChangeAnswer> changeAnswers{};
};
