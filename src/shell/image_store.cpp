/*
 * Places the picture store in the application's own writable local data folder.
 */
#include "shell/image_store.h"

#include "shell/file_image_store.h"

#include <QStandardPaths>

std::unique_ptr<ImageStore> createImageStore() {
    return std::make_unique<FileImageStore>(
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
}
