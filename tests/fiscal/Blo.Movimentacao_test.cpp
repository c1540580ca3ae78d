// Table access of the movement header over its data object: the select with the operator's
// name (none for a movement without a known operator), the one issued movement of a sale,
// the select by filter with each code as its column holds it, and the delete of a movement
// with its items and referenced documents.
#include "MovimentacaoDtoTeste.h"
#include "fiscal/Blo.Movimentacao.h"

#include <QDate>
#include <algorithm>
#include <gtest/gtest.h>

namespace Teste_Blo_Movimentacao {

namespace {

using BloMovimentacao::TMovimentacaoBlo;
using namespace DtoMovimentacao;

const char *const SelectMovimentacao = "SELECT\n"
                                       "  movimentacao.idOperador,\n"
                                       "  a.nomeExibicao AS nomeOperador,\n"
                                       "  movimentacao.idMovimentacao,\n"
                                       "  movimentacao.idVenda,\n"
                                       "  movimentacao.idSolicitacao,\n"
                                       "  movimentacao.uuId,\n"
                                       "  movimentacao.numFabricacao,\n"
                                       "  movimentacao.stMov,\n"
                                       "  movimentacao.tpNota,\n"
                                       "  movimentacao.modoMov,\n"
                                       "  movimentacao.dtMovimentacao,\n"
                                       "  movimentacao.hrMovimentacao,\n"
                                       "  movimentacao.tpEmissao,\n"
                                       "  movimentacao.dtEmissao,\n"
                                       "  movimentacao.hrEmissao,\n"
                                       "  movimentacao.numNF,\n"
                                       "  movimentacao.iest,\n"
                                       "  movimentacao.idPessoa,\n"
                                       "  movimentacao.cpfCnpj,\n"
                                       "  movimentacao.rgIe,\n"
                                       "  movimentacao.nomePessoa,\n"
                                       "  movimentacao.codcidade,\n"
                                       "  movimentacao.codPais,\n"
                                       "  movimentacao.uf,\n"
                                       "  movimentacao.cidade,\n"
                                       "  movimentacao.bairro,\n"
                                       "  movimentacao.logradouro,\n"
                                       "  movimentacao.numero,\n"
                                       "  movimentacao.complemento,\n"
                                       "  movimentacao.cep,\n"
                                       "  movimentacao.telefone,\n"
                                       "  movimentacao.emial,\n"
                                       "  movimentacao.totalBruto,\n"
                                       "  movimentacao.valAcrecimo,\n"
                                       "  movimentacao.valDesconto,\n"
                                       "  movimentacao.valOutrasDespesas,\n"
                                       "  movimentacao.valFrete,\n"
                                       "  movimentacao.valSeguro,\n"
                                       "  movimentacao.bcICMS,\n"
                                       "  movimentacao.valICMS,\n"
                                       "  movimentacao.somaICMSST,\n"
                                       "  movimentacao.bcICMSST,\n"
                                       "  movimentacao.valICMSST,\n"
                                       "  movimentacao.valPIS,\n"
                                       "  movimentacao.valCOFINS,\n"
                                       "  movimentacao.valIPI,\n"
                                       "  movimentacao.valII,\n"
                                       "  movimentacao.totalLiquido,\n"
                                       "  movimentacao.idNatOp,\n"
                                       "  movimentacao.idAidf,\n"
                                       "  movimentacao.especie,\n"
                                       "  movimentacao.serie,\n"
                                       "  movimentacao.aidf,\n"
                                       "  movimentacao.docProprio,\n"
                                       "  movimentacao.chaveNFe,\n"
                                       "  movimentacao.motivoCancelamento,\n"
                                       "  movimentacao.idTransportador,\n"
                                       "  movimentacao.modFrete,\n"
                                       "  movimentacao.qtdeVolumes,\n"
                                       "  movimentacao.especieVolumes,\n"
                                       "  movimentacao.marcaVolumes,\n"
                                       "  movimentacao.numeracaoVolumes,\n"
                                       "  movimentacao.pesoL,\n"
                                       "  movimentacao.pesoB,\n"
                                       "  movimentacao.infAdFisco,\n"
                                       "  movimentacao.infCpl,\n"
                                       "  movimentacao.enderecoTransp,\n"
                                       "  movimentacao.cidadeTransp,\n"
                                       "  movimentacao.ufTransp,\n"
                                       "  movimentacao.finNFe,\n"
                                       "  movimentacao.placaVeicTransp,\n"
                                       "  movimentacao.ufVeicTrans,\n"
                                       "  movimentacao.rNTC,\n"
                                       "  movimentacao.idOperador,\n"
                                       "  movimentacao.numCCe,\n"
                                       "  movimentacao.textoCCe,\n"
                                       "  movimentacao.nDI,\n"
                                       "  movimentacao.dDI,\n"
                                       "  movimentacao.xLocDesemb,\n"
                                       "  movimentacao.uFDesemb,\n"
                                       "  movimentacao.dDesemb,\n"
                                       "  movimentacao.tpViaTransp,\n"
                                       "  movimentacao.vAFRMM,\n"
                                       "  movimentacao.tpIntermedio\n"
                                       "FROM movimentacao\n"
                                       "  LEFT JOIN acesso_operadores AS a ON (a.idOperador = movimentacao.idOperador)";

class BloMovimentacaoTest : public MovimentacaoDtoTeste::Fixture
{
protected:
    QString schema() const override { return MovimentacaoDtoTeste::Schema("blomov"); }
};

TEST_F(BloMovimentacaoTest, DefaultSelectJoinsTheOperator)
{
    TMovimentacaoBlo blo(conexao.get());
    EXPECT_EQ(QString::fromLatin1(SelectMovimentacao), blo.GetDefaultSelect().join(QLatin1Char('\n')));
    EXPECT_EQ(nullptr, blo.Registro());
    const TReturnObjLst<TMovimentacaoDto> todos = blo.SelectAll();
    ASSERT_FALSE(todos.HasError) << todos.Mensage.toStdString();
    ASSERT_EQ(7, todos.Value->Count());
    struct Case
    {
        qint64 id;
        const char *operador;
    };
    const Case cases[] = {{100, "ANA"}, {105, ""}, {106, ""}};
    for (const Case &c : cases) {
        const TMovimentacaoDto *m = nullptr;
        for (qsizetype i = 0; i < todos.Value->Count(); ++i) {
            if (todos.Value->Items(i)->IdMovimentacao.Value() == c.id) {
                m = todos.Value->Items(i);
            }
        }
        ASSERT_NE(nullptr, m) << c.id;
        EXPECT_EQ(c.operador, m->NomeOperador.Value()) << c.id;
        EXPECT_EQ(TState::Ready, m->State());
    }
}

TEST_F(BloMovimentacaoTest, SelectByIdVendaFindsTheOneIssuedMovement)
{
    TMovimentacaoBlo blo(conexao.get());
    const TReturnCustom<TMovimentacaoDto> emitida = blo.SelectByIdVenda(900);
    ASSERT_FALSE(emitida.HasError) << emitida.Mensage.toStdString();
    EXPECT_EQ(100, emitida.Value->IdMovimentacao.Value());
    EXPECT_EQ("uuid-origem", emitida.Value->UuId.Value());
    EXPECT_EQ("ANA", emitida.Value->NomeOperador.Value());
    // Assembled, cancelled, issued twice, and no movement at all.
    for (qint64 venda : {901, 902, 903, 999}) {
        const TReturnCustom<TMovimentacaoDto> r = blo.SelectByIdVenda(venda);
        EXPECT_TRUE(r.HasError) << venda;
        EXPECT_EQ(nullptr, r.Value) << venda;
        EXPECT_EQ("A quantidade de registros de movimentacao encontrada diverge de um.", r.Mensage) << venda;
    }
}

TEST_F(BloMovimentacaoTest, SelectByFilterComparesEachCodeAsStored)
{
    TMovimentacaoBlo blo(conexao.get());
    struct Case
    {
        const char *caso;
        QDate inicio;
        QDate fim;
        TFinNFe fin;
        TModoMov modo;
        TSituacaoMov situacao;
        TTipoNota tipo;
        QList<qint64> ids;
    };
    const QDate ini(2026, 1, 1);
    const QDate fim(2026, 12, 31);
    const Case cases[] = {
        {"issued NF-e entry",
         ini,
         fim,
         TFinNFe::Normal,
         TModoMov::Entrada,
         TSituacaoMov::Emitida,
         TTipoNota::NFe,
         {100}},
        {"assembled NFC-e exit",
         ini,
         fim,
         TFinNFe::Normal,
         TModoMov::Saida,
         TSituacaoMov::Montando,
         TTipoNota::NFCe,
         {101}},
        {"cancelled", ini, fim, TFinNFe::Normal, TModoMov::Saida, TSituacaoMov::Cancelada, TTipoNota::NFCe, {102}},
        {"no purpose, counter sales",
         ini,
         fim,
         TFinNFe::Sem,
         TModoMov::Saida,
         TSituacaoMov::Emitida,
         TTipoNota::VB,
         {103, 104}},
        {"return", ini, fim, TFinNFe::Devolucao, TModoMov::Saida, TSituacaoMov::Emitida, TTipoNota::NFe, {105}},
        {"approved complement",
         ini,
         fim,
         TFinNFe::Complementar,
         TModoMov::Entrada,
         TSituacaoMov::Aprovada,
         TTipoNota::NFe,
         {106}},
        {"range ends the day before",
         ini,
         QDate(2026, 3, 3),
         TFinNFe::Sem,
         TModoMov::Saida,
         TSituacaoMov::Emitida,
         TTipoNota::VB,
         {103}},
        {"range starts the day after",
         QDate(2026, 3, 4),
         fim,
         TFinNFe::Sem,
         TModoMov::Saida,
         TSituacaoMov::Emitida,
         TTipoNota::VB,
         {104}},
        {"other purpose", ini, fim, TFinNFe::Ajuste, TModoMov::Entrada, TSituacaoMov::Emitida, TTipoNota::NFe, {}},
        {"no direction", ini, fim, TFinNFe::Normal, TModoMov::Sem, TSituacaoMov::Emitida, TTipoNota::NFe, {}},
        {"spoilt", ini, fim, TFinNFe::Normal, TModoMov::Entrada, TSituacaoMov::Rasurada, TTipoNota::NFe, {}},
        {"other kind", ini, fim, TFinNFe::Normal, TModoMov::Entrada, TSituacaoMov::Emitida, TTipoNota::CFe, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        TFiltroMovimentacao f;
        f.DtInicio = c.inicio;
        f.DtFim = c.fim;
        f.Finalidade = c.fin;
        f.Modo = c.modo;
        f.Situacao = c.situacao;
        f.Tipo = c.tipo;
        const TReturnObjLst<TMovimentacaoDto> r = blo.Select(f);
        ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
        QList<qint64> ids;
        for (qsizetype i = 0; i < r.Value->Count(); ++i) {
            ids << r.Value->Items(i)->IdMovimentacao.Value();
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(c.ids, ids);
    }
}

TEST_F(BloMovimentacaoTest, DeleteByMovimentacaoTakesItemsAndReferences)
{
    TMovimentacaoBlo blo(conexao.get());
    const TReturnBoolean r = blo.DeleteByMovimentacao(100);
    ASSERT_FALSE(r.HasError) << r.Mensage.toStdString();
    EXPECT_TRUE(r.Value);
    EXPECT_EQ("0", Texto(QStringLiteral("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao = 100")));
    EXPECT_EQ("0", Texto(QStringLiteral("SELECT COUNT(*) FROM itens WHERE idMovimentacao = 100")));
    EXPECT_EQ("0", Texto(QStringLiteral("SELECT COUNT(*) FROM notas_referenciadas WHERE idMovimentacao = 100")));
    EXPECT_EQ("6", Texto(QStringLiteral("SELECT COUNT(*) FROM movimentacao")));
    EXPECT_EQ("1", Texto(QStringLiteral("SELECT COUNT(*) FROM itens")));
}

} // namespace

} // namespace Teste_Blo_Movimentacao
