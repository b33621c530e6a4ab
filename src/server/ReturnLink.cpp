#include "server/ReturnLink.h"

#include <QFileDevice>

#include <unistd.h>

void ReturnLink::syncToDisk(QFileDevice& file, const std::function<void(bool synced)>& done) {
    done(file.flush() && ::fdatasync(file.handle()) == 0);
}
