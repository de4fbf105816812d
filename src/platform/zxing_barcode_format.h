#pragma once

#include "platform/scanned_barcode.h"

#include <ZXing/BarcodeFormat.h>

// ZXing's name for one of our barcode formats, for reading and for writing.
ZXing::BarcodeFormat zxingFormat(BarcodeFormat format);
