#include "database/UDM1Ligacoes.h"

#include "core/UConexao.h"
#include "database/UAtualizacao.h"
#include "database/UDM1.h"
#include "database/UDefZUVO.h"

#include <memory>

namespace {

class UDM1Ligacoes_Definicao : public ISchemaStart
{
public:
    UDM1Ligacoes_Definicao(TConexao &conexao, bool sincronizar) : m_def(conexao, sincronizar) {}
    int VersaoBDPrograma() const override { return m_def.VersaoBDPrograma(); }
    void CriarBD() override { m_def.CriarBD(); }

private:
    TDefZUVO m_def;
};

class UDM1Ligacoes_Trava : public IUpdateLock
{
public:
    explicit UDM1Ligacoes_Trava(TConexao &conexao) { m_atualizador.Conector = &conexao; }
    void LiberaConexoes() override { m_atualizador.LiberaConexoes(); }
    bool ChecaPermissaoConexao() override { return m_atualizador.ChecaPermissaoConexao(); }

private:
    TAtualizador m_atualizador;
};

} // namespace

void LigarDefinicaoEAtualizador(TDM1 &dm)
{
    dm.CriarDefinicaoBD = [](TConexao &conexao, bool sincronizar) -> std::unique_ptr<ISchemaStart> {
        return std::make_unique<UDM1Ligacoes_Definicao>(conexao, sincronizar);
    };
    dm.CriarAtualizador = [](TConexao &conexao) -> std::unique_ptr<IUpdateLock> {
        return std::make_unique<UDM1Ligacoes_Trava>(conexao);
    };
}
