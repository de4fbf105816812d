// The floor a Qt Widgets start cannot go below: an application object and one
// window with a label, built against the same Qt as the application.
#include <QApplication>
#include <QLabel>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QLabel window(QStringLiteral("Daduvi"));
    window.resize(1280, 800);
    window.show();
    return QApplication::exec();
}
