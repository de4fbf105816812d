/*
 * Makes the one Application and returns its event loop's status.
 */
#include "app/application.h"

int main(int argc, char* argv[]) {
    Application application(argc, argv);
    return application.exec();
}
