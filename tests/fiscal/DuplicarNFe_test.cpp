// Duplicating a stored NF-e: from an entry list and from an exit list, with and without
// inverting the operation; the columns reset on the copy and those the data objects do not
// map taking their defaults; the copy's own uuId and no sale; a quantity of three decimals
// kept; no stock moved; the questions and refusals; a failing item insert leaving nothing.
#include "MovimentacaoDtoTeste.h"
#include "ScriptedPresenter.h"
#include "core/UMensagens.h"
#include "fiscal/DuplicarNFe.h"

#include <QDate>
#include <gtest/gtest.h>

namespace Teste_DuplicarNFe {

namespace {

class DuplicarNFeTest : public MovimentacaoDtoTeste::Fixture
{
protected:
    QString schema() const override { return MovimentacaoDtoTeste::Schema("dupnfe"); }
    void SetUp() override
    {
        MovimentacaoDtoTeste::Fixture::SetUp();
        presenter = &ScriptedPresenter::Install();
    }
    // The copy commits: every test leaves the tables empty for the next.
    void TearDown() override
    {
        Limpar();
        SetMessagePresenter(nullptr);
    }
    QString Copia(const QString &coluna, qint64 id)
    {
        return Texto(QStringLiteral("SELECT %1 FROM movimentacao WHERE idMovimentacao = %2").arg(coluna).arg(id));
    }
    QString Contar(const char *sql) { return Texto(QLatin1String(sql)); }

    ScriptedPresenter *presenter = nullptr;
};

TEST_F(DuplicarNFeTest, CopiesTheNoteByListModeAndInversion)
{
    struct Case
    {
        const char *caso;
        const char *modoLista;
        bool inverter;
        const char *modoMov;
        const char *docProprio;
        const char *idNatOp;
    };
    const Case cases[] = {
        {"entry list, inverted", "E", true, "S", "S", "<null>"},
        {"exit list, inverted", "S", true, "E", "N", "<null>"},
        {"entry list, as it is", "E", false, "E", "N", "3"},
        {"exit list, as it is", "S", false, "E", "N", "3"},
    };
    const QString hoje = QDate::currentDate().toString(Qt::ISODate);
    const char *const Estoques = "SELECT GROUP_CONCAT(estoque ORDER BY idProduto) FROM produtos_estoque";
    const QString estoque = Contar(Estoques);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        presenter->shown.clear();
        presenter->answers = {MsgResult::Yes, c.inverter ? MsgResult::Yes : MsgResult::No};
        const TDuplicacaoNFe r = DuplicarNFe(*conexao, 100, QStringLiteral("NFe"), QLatin1String(c.modoLista));
        ASSERT_TRUE(r.Duplicada) << presenter->lastText().toStdString();
        EXPECT_EQ(c.inverter, r.Invertida);
        ASSERT_EQ(3, presenter->shown.size());
        EXPECT_EQ("Deseja duplicar essa NFe?", presenter->shown.at(0).text);
        EXPECT_EQ(MsgFlags::Question, presenter->shown.at(0).flags);
        EXPECT_EQ("Deseja inverter a operação da NFe?", presenter->shown.at(1).text);
        // "Não" is the default answer of the inversion: Enter keeps the direction.
        EXPECT_EQ(MsgFlags::Question | MsgFlags::DefaultButton2, presenter->shown.at(1).flags);
        EXPECT_EQ("NFe duplicada com sucesso.", presenter->shown.at(2).text);
        const qint64 id = r.IdMovimentacao;
        ASSERT_GT(id, 106);

        EXPECT_EQ(c.modoMov, Copia("modoMov", id));
        EXPECT_EQ(c.docProprio, Copia("docProprio", id));
        EXPECT_EQ(c.idNatOp, Copia("idNatOp", id));
        // Reset on every copy.
        EXPECT_EQ("M", Copia("stMov", id));
        EXPECT_EQ(hoje, Copia("dtMovimentacao", id));
        EXPECT_EQ(hoje, Copia("dtEmissao", id));
        EXPECT_NE("08:00:00", Copia("hrMovimentacao", id));
        EXPECT_EQ("<null>", Copia("numNF", id));
        EXPECT_EQ("", Copia("chaveNFe", id));
        EXPECT_EQ("", Copia("textoCCe", id));
        EXPECT_EQ("0", Copia("numCCe", id));
        // Tied to neither the sale nor the composition rows of the source.
        EXPECT_EQ("<null>", Copia("idVenda", id));
        EXPECT_EQ("", Copia("motivoCancelamento", id));
        const QString uuid = Copia("uuId", id);
        EXPECT_EQ(36, uuid.size());
        EXPECT_NE("uuid-origem", uuid);
        // Columns without a field take their defaults.
        EXPECT_EQ("0.000", Copia("troco", id));
        EXPECT_EQ("0.00 0.00 0.00", Copia("CONCAT_WS(' ', valFCP, valFCPST, valFCPSTRet)", id));
        // Copied as read.
        EXPECT_EQ("NFe 1 10 MARIA 25.10 0.10 25.00 2 NFe 1 5",
                  Copia("CONCAT_WS(' ', tpNota, finNFe, idPessoa, nomePessoa, totalBruto, valDesconto, "
                        "totalLiquido, idAidf, especie, serie, idOperador)",
                        id));
        EXPECT_EQ(
            "1|1102|1.255|20.0000|25.10|primeiro|0.00|0.00|0.00|N;2|1102|1.000|0.0000|0.00|segundo|0.00|0.00|0.00|N",
            Texto(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('|', idProduto, codCfop, qtde, valUn, "
                                 "subTotal, infAdicionais, bcFCP, pFCP, vFCP, cancelado) ORDER BY idItem "
                                 "SEPARATOR ';') FROM itens WHERE idMovimentacao = %1")
                      .arg(id))
                .toStdString());
        EXPECT_EQ("0", Texto(QStringLiteral("SELECT COUNT(*) FROM itens WHERE idMovimentacao = %1 AND "
                                            "idMovimentacaoItem IN (1000, 1001)")
                                 .arg(id)));
        // The copy is being assembled: the stock stays as the source left it.
        EXPECT_EQ(estoque, Contar(Estoques));
    }
    // The source is untouched, and the copies are committed.
    EXPECT_EQ("E 900 uuid-origem 15", Copia("CONCAT_WS(' ', stMov, idVenda, uuId, numNF)", 100));
    conexao->Rollback();
    EXPECT_EQ("4", Contar("SELECT COUNT(*) FROM movimentacao WHERE idMovimentacao > 106"));
    EXPECT_EQ("8", Contar("SELECT COUNT(*) FROM itens WHERE idMovimentacao > 106"));
}

TEST_F(DuplicarNFeTest, RefusesAndStops)
{
    struct Case
    {
        const char *caso;
        const char *tpNota;
        qint64 id;
        std::deque<int> respostas;
        QStringList textos;
    };
    const Case cases[] = {
        {"not an NF-e", "NFCe", 100, {}, {QStringLiteral("Nota não é uma NFe.")}},
        {"answered No", "NFe", 100, {MsgResult::No}, {QStringLiteral("Deseja duplicar essa NFe?")}},
        {"gone from the table",
         "NFe",
         555,
         {MsgResult::Yes, MsgResult::No},
         {QStringLiteral("Deseja duplicar essa NFe?"), QStringLiteral("Deseja inverter a operação da NFe?"),
          QStringLiteral("Erro ao recuperar NFe.")}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.caso);
        presenter->shown.clear();
        presenter->answers = c.respostas;
        const TDuplicacaoNFe r = DuplicarNFe(*conexao, c.id, QLatin1String(c.tpNota), QStringLiteral("E"));
        EXPECT_FALSE(r.Duplicada);
        QStringList textos;
        for (const ShownMessage &m : presenter->shown) {
            textos << m.text;
        }
        EXPECT_EQ(c.textos, textos);
        EXPECT_EQ("7", Contar("SELECT COUNT(*) FROM movimentacao"));
    }
}

TEST_F(DuplicarNFeTest, FailingItemLeavesNothing)
{
    // DDL commits the rows of the fixture; TearDown clears them.
    Exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS itens_teste_recusa BEFORE INSERT ON itens FOR EACH ROW "
                        "BEGIN IF @teste_recusar_item = 1 AND NEW.infAdicionais = 'segundo' THEN "
                        "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'item recusado'; END IF; END"));
    Exec(QStringLiteral("SET @teste_recusar_item = 1"));
    presenter->answers = {MsgResult::Yes, MsgResult::No};
    const TDuplicacaoNFe r = DuplicarNFe(*conexao, 100, QStringLiteral("NFe"), QStringLiteral("E"));
    Exec(QStringLiteral("SET @teste_recusar_item = 0"));
    EXPECT_FALSE(r.Duplicada);
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_EQ(MsgFlags::Error, presenter->shown.last().flags);
    EXPECT_TRUE(presenter->lastText().startsWith(QStringLiteral("itens: "))) << presenter->lastText().toStdString();
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("item recusado")));
    EXPECT_EQ("7", Contar("SELECT COUNT(*) FROM movimentacao"));
    EXPECT_EQ("3", Contar("SELECT COUNT(*) FROM itens"));
}

} // namespace

} // namespace Teste_DuplicarNFe
