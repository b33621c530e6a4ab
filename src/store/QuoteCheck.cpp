/*
 * Returns false when the text contains any single quote.
 */
#include "store/QuoteCheck.h"

namespace store {
bool quoteCheck(const QString& text) {
    return !text.contains(QLatin1Char('\''));
}
} // namespace store
