/*
 * Every export shows one information message and returns false, so the review window does not read
 * its view again.
 */
#include "PendingExports.h"

#include "ui/Dialogs.h"

bool PendingExports::exportWorkbook(ReviewModel&) {
    return notYet();
}

bool PendingExports::exportTsc(ReviewModel&) {
    return notYet();
}

bool PendingExports::exportRpt(ReviewModel&) {
    return notYet();
}

bool PendingExports::notYet() {
    m_dialogs.information(QStringLiteral("尚未提供此功能"));
    return false;
}
