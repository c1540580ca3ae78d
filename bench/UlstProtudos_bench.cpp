// The product list of a grown shop (active products of every group, by key): its first page at 1x
// and 10x against the bare SQL of the same rows (ListaCrescidaBench.h).
#include "registries/ui/UlstProtudos.h"

#include "core/UDataSet.h"
#include "database/UDM1.h"

#include "LojaCrescida.h"

namespace {

struct ListaCrescida_Lista
{
    using Tela = TlstProtudos;
    static constexpr const char *Base = "kb_lstprod";
    static constexpr const char *Classe = "TlstProtudos";
    static constexpr const char *Rotulo = "product list";
    static constexpr const char *Unidades = "products";
    static int Tamanho() { return LojaCrescida::Produtos(); }
    static bool Gerar(TConexao &c, int n) { return LojaCrescida::GerarProdutos(c, n); }
    static TDataSet *Dataset(TDM1 &dm) { return dm.zqProdutos; }
};

} // namespace

#include "ListaCrescidaBench.h"
