// The product reader on arbitrary replies, in each of its readings: the
// limits hold, no product is blank where its reading skips blanks, and the
// stock screen's lists keep to their mode.
#include "client/pos_product_reader.h"
#include "fuzz_reply.h"

namespace {

using Reading = PosProductReader::Reading;

void read(const QString& reply, Reading reading) {
    readExpectingOnlyOwnErrors([&] {
        const QList<ProdutoPos> products = PosProductReader::read(reply, reading);
        for (const ProdutoPos& product : products) {
            require(reading == Reading::order
                        ? !product.referencia.isEmpty() && !product.descricao.isEmpty()
                        : !product.referencia.isEmpty() || !product.descricao.isEmpty());
        }
        if (reading == Reading::order) {
            require(products.size() <= PosProductReader::kMaxOrderProducts);
        }
        if (reading != Reading::stock) {
            return;
        }
        require(products.size() <= 2 * PosProductReader::kMaxStockProducts);
        const QList<ProdutoPos> all = PosProductReader::stockList(products, false);
        const QList<ProdutoPos> stocked = PosProductReader::stockList(products, true);
        require(all.size() <= PosProductReader::kMaxStockProducts);
        require(stocked.size() <= PosProductReader::kMaxStockProducts);
        for (const ProdutoPos& product : stocked) {
            require(product.hasStockEnabled());
        }
    });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString reply = fuzzReply(data, size);
    read(reply, Reading::articles);
    read(reply, Reading::order);
    read(reply, Reading::stock);
    return 0;
}
