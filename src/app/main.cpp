#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Daduvi"));
    QApplication::setApplicationName(QStringLiteral("Daduvi"));

    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Daduvi"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
