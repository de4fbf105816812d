#pragma once

// The sections of the salesperson screen, in menu order.
enum class VendorSection { menu, criarEntidade, pesquisarEntidade, encomenda, historico };
