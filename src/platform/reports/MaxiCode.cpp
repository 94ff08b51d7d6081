#include "platform/reports/MaxiCode.h"

#include <zint.h>

namespace platform::reports {

QImage maxiCodeImage(const QByteArray& payload, QString* error)
{
    std::unique_ptr<zint_symbol, void (*)(zint_symbol*)> symbol(ZBarcode_Create(), ZBarcode_Delete);
    if (!symbol) {
        if (error)
            *error = QStringLiteral("No memory for the bar code.");
        return {};
    }
    symbol->symbology = BARCODE_MAXICODE;
    symbol->option_1 = 4; // standard symbol: free text, no postal structure
    symbol->input_mode = DATA_MODE;
    symbol->scale = 2;
    symbol->whitespace_width = 4;
    symbol->whitespace_height = 4;
    const int rc = ZBarcode_Encode_and_Buffer(symbol.get(), reinterpret_cast<const unsigned char*>(payload.constData()),
                                              static_cast<int>(payload.size()), 0);
    if (rc >= ZINT_ERROR || !symbol->bitmap) {
        if (error)
            *error = QString::fromLatin1(symbol->errtxt);
        return {};
    }
    QImage image(symbol->bitmap_width, symbol->bitmap_height, QImage::Format_RGB888);
    for (int y = 0; y < symbol->bitmap_height; ++y)
        memcpy(image.scanLine(y), symbol->bitmap + size_t(y) * symbol->bitmap_width * 3, size_t(symbol->bitmap_width) * 3);
    return image;
}

} // namespace platform::reports
