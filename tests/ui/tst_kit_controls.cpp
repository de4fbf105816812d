// The kit's controls under the wheel: it scrolls the page and never a value.
#include "ui/labelled_choice.h"
#include "ui/pos_theme.h"
#include "ui/segmented_choice.h"
#include "ui/server_picker.h"
#include "ui/touch_combo_box.h"

#include <qpa/qwindowsysteminterface.h>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

template <typename Box>
Box* withEntries(Box* box) {
    for (const char* entry : {"Portugal", "Brasil", "España"}) {
        box->addItem(QString::fromLatin1(entry));
    }
    box->setCurrentIndex(1);
    return box;
}

// One control of each kind that takes the wheel, holding a value in the middle of its range.
QWidget* control(const QString& kind, QWidget* parent) {
    if (kind == u"touch drop-down") {
        return withEntries(new TouchComboBox(parent));
    }
    if (kind == u"server picker") {
        return withEntries(new ServerPicker(parent));
    }
    if (kind == u"plain drop-down") {
        return withEntries(new QComboBox(parent));
    }
    if (kind == u"labelled drop-down") {
        auto* choice = new LabelledChoice(QStringLiteral("country"), parent);
        choice->setEntries({{"Portugal", "PT"}, {"Brasil", "BR"}, {"España", "ES"}}, "BR");
        return choice;
    }
    if (kind == u"segmented choice") {
        auto* choice = new SegmentedChoice(parent);
        for (int value = 0; value < 3; ++value) {
            choice->addOption(value, QString::number(value));
        }
        choice->setValue(1);
        return choice;
    }
    if (kind == u"spin box") {
        auto* box = new QSpinBox(parent);
        box->setValue(5);
        return box;
    }
    if (kind == u"decimal spin box") {
        auto* box = new QDoubleSpinBox(parent);
        box->setValue(5.5);
        return box;
    }
    if (kind == u"slider") {
        auto* slider = new QSlider(Qt::Horizontal, parent);
        slider->setValue(50);
        return slider;
    }
    auto* tabs = new QTabBar(parent);
    for (const char* tab : {"Mesas", "Balcão", "Caixa"}) {
        tabs->addTab(QString::fromLatin1(tab));
    }
    tabs->setCurrentIndex(1);
    return tabs;
}

QVariant valueOf(QWidget* widget) {
    if (auto* choice = qobject_cast<LabelledChoice*>(widget)) {
        return choice->comboBox()->currentIndex();
    }
    if (auto* choice = qobject_cast<SegmentedChoice*>(widget)) {
        return choice->value();
    }
    if (auto* box = qobject_cast<QComboBox*>(widget)) {
        return box->currentIndex();
    }
    if (auto* box = qobject_cast<QAbstractSpinBox*>(widget)) {
        return box->text();
    }
    if (auto* slider = qobject_cast<QAbstractSlider*>(widget)) {
        return slider->value();
    }
    return qobject_cast<QTabBar*>(widget)->currentIndex();
}

// The part of a control a finger or the pointer is on: a labelled drop-down's box.
QWidget* face(QWidget* widget) {
    auto* choice = qobject_cast<LabelledChoice*>(widget);
    return choice ? choice->comboBox() : widget;
}

}  // namespace

class TstKitControls : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QVERIFY(PosTheme::apply(*static_cast<QApplication*>(qApp))); }

    void wheelScrollsThePage_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("focused");
        for (const char* kind :
             {"touch drop-down", "server picker", "plain drop-down", "labelled drop-down",
              "segmented choice", "spin box", "decimal spin box", "slider", "tab row"}) {
            QTest::newRow(kind) << QString::fromLatin1(kind) << false;
        }
        // Chosen a moment ago, the control keeps the focus: scrolling on still
        // leaves the choice alone.
        QTest::newRow("touch drop-down with the focus")
            << QStringLiteral("touch drop-down") << true;
        QTest::newRow("spin box with the focus") << QStringLiteral("spin box") << true;
    }

    // A real wheel notch from the window system over a control in the middle
    // of a long page: the page moves and the control keeps its value (and
    // does not take the focus from the wheel).
    void wheelScrollsThePage() {
        QFETCH(QString, kind);
        QFETCH(bool, focused);
        QScrollArea area;
        area.setWidgetResizable(true);
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        auto* elsewhere = new QLineEdit(page);
        column->addWidget(elsewhere);
        column->addSpacing(200);
        QWidget* tested = control(kind, page);
        column->addWidget(tested);
        column->addSpacing(1500);
        area.setWidget(page);
        area.resize(400, 400);
        area.show();
        QVERIFY(QTest::qWaitForWindowActive(&area));
        QWidget* holder = focused ? face(tested) : elsewhere;
        holder->setFocus();
        QTRY_VERIFY(holder->hasFocus());
        const QVariant before = valueOf(tested);
        QWindow* window = area.windowHandle();
        const QPoint at = face(tested)->mapTo(&area, face(tested)->rect().center());
        QWindowSystemInterface::handleWheelEvent(window, at, window->mapToGlobal(at), QPoint(),
                                                 QPoint(0, -120));
        QWindowSystemInterface::flushWindowSystemEvents();
        QVERIFY2(area.verticalScrollBar()->value() > 0, "the page did not move");
        QCOMPARE(valueOf(tested), before);
        QVERIFY(holder->hasFocus());
    }

};

QTEST_MAIN(TstKitControls)
#include "tst_kit_controls.moc"
