// The plain Qt program bench_Startup sets ours against: one label, shown; it quits as soon as
// the event loop has run once.
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QLabel label(QStringLiteral("成本年月"));
    label.setWindowTitle(QStringLiteral("工单成本分析表"));
    label.show();
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    return QApplication::exec();
}
