// The person list of a grown shop (every person, in the order of the name): its first page at 1x
// and 10x against the bare SQL of the same rows (ListaCrescidaBench.h).
#include "registries/ui/UlstPessoas.h"

#include "core/UDataSet.h"
#include "database/UDM1.h"

#include "LojaCrescida.h"

namespace {

struct ListaCrescida_Lista
{
    using Tela = TlstPessoas;
    static constexpr const char *Base = "kb_lstpess";
    static constexpr const char *Classe = "TlstPessoas";
    static constexpr const char *Rotulo = "person list";
    static constexpr const char *Unidades = "persons";
    static int Tamanho() { return LojaCrescida::Pessoas(); }
    static bool Gerar(TConexao &c, int n) { return LojaCrescida::GerarPessoas(c, n); }
    static TDataSet *Dataset(TDM1 &dm) { return dm.zqPessoas; }
};

} // namespace

#include "ListaCrescidaBench.h"
