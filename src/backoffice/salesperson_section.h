#pragma once

// The sections of the salesperson screen, in menu order.
enum class SalespersonSection { menu, criarEntidade, pesquisarEntidade, encomenda, historico };
