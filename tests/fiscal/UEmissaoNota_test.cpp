// The note list's emission on stored movements of the private server, through the UniNFe emitter
// against its folder-exchange stand-in: authorised (the note sent validates against the schema),
// refused, a duplicate whose consultation authorises this key or does not, no answer and then a
// second emission that asks first and sends nothing, the number committed in every case, two
// connections drawing from one numbering, the checks that stop before a number is drawn, and the
// date windows against an injected today; with the system's own transmitter against the scripted
// authority over HTTPS, answers that authorise nothing of the note's own key keep it pending and
// the retry from another workstation asks by key first.
#include "EmissaoNotaTeste.h"
#include "PkiTeste.h"
#include "SefazTeste.h"
#include "core/UUnidadeTrabalho.h"
#include "fiscal/RegrasListaMovimentacao.h"
#include "fiscal/UEmissorACBrNFe.h"
#include "fiscal/UXMLNFe.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

namespace Teste_UEmissaoNota {

namespace {

using EmissaoNota::TFim;

class EmissaoNotaTest : public EmissaoNotaFixture
{
};

TEST_F(EmissaoNotaTest, AuthorisedTakesTheNextNumberSendsAValidNoteMarksItAndMailsIt)
{
    REQUIRE_TEST_DB();
    Nota(1);
    const QString estoque =
        QStringLiteral("SELECT COALESCE(SUM(estoque), 0) FROM produtos_estoque WHERE idProduto = 1");
    const Currency antes = Currency::fromSql(Texto(estoque));
    const EmissaoNota::TResultado r = Emitir(1);
    ASSERT_EQ(int(TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
    // Emitted, the exit takes its item out of stock (the movement's triggers).
    EXPECT_EQ(antes - Currency(1), Currency::fromSql(Texto(estoque)));
    EXPECT_TRUE(presenter->shown.isEmpty()) << Mensagens().toStdString();
    EXPECT_EQ(42, r.Numero);
    EXPECT_EQ(44, r.Chave.size());
    EXPECT_EQ(QStringLiteral("42"), Coluna(1, "numNF"));
    EXPECT_EQ(r.Chave, Coluna(1, "chaveNFe"));
    EXPECT_EQ(QStringLiteral("E"), Coluna(1, "stMov"));
    EXPECT_EQ(QStringLiteral("1"), Coluna(1, "tpEmissao"));
    EXPECT_EQ(QStringLiteral("42"), UltimoNumero());
    EXPECT_EQ(QStringList{QStringLiteral("maria@example.com ") + r.Chave}, mails);
    // The one note that left is the built one, of the layout's schema once the outside program signs it.
    ASSERT_EQ(1, NotasEnviadas());
    ASSERT_EQ(QStringList{r.Chave + QStringLiteral("-nfe.xml")}, peer.recebidos);
    std::optional<TNotaNFe> enviada = TNotaNFe::Ler(peer.conteudos.first().toUtf8());
    ASSERT_TRUE(enviada);
    EXPECT_EQ(QStringLiteral("42"), enviada->InfNFe().Valor(QStringLiteral("ide/nNF")));
    enviada->Raiz.Anexar(NotaTeste::Assinatura(QStringLiteral("NFe") + enviada->Chave()));
    QStringList erros;
    EXPECT_TRUE(TValidadorSchemaNFe::Validar(enviada->GravarNFe(true), NotaTeste::PastaSchemas(),
                                             QStringLiteral("nfe_v4.00.xsd"), erros))
        << erros.join(QLatin1Char('\n')).toStdString();
    // Emitted once, refused after.
    EXPECT_EQ(int(TFim::Parada), int(Emitir(1).Fim));
    EXPECT_EQ(QStringLiteral("A NFe/NFCe já foi emitida."), Mensagens());
    EXPECT_EQ(0, NotasEnviadas());
}

TEST_F(EmissaoNotaTest, RefusedAndDuplicatesKeepTheNumberAndCountOnlyAnAuthorisedConsultation)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *cStatRecusa;
        const char *cStatConsulta;
        TFim fim;
        const char *stMov;
        const char *mensagem; // the message shown, empty when none
    };
    const Case cases[] = {
        {"225", "100", TFim::Parada, "M", "Rejeição: Falha no Schema XML"},
        {"204", "100", TFim::Autorizada, "E", ""},
        {"204", "217", TFim::Parada, "M", "Consulta 217"},
        {"204", "101", TFim::Parada, "M", "Consulta 101"},
    };
    qint64 id = 10;
    int numero = 42;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cStatRecusa) + "/" + c.cStatConsulta);
        Nota(++id);
        peer.modo = Modo::RecusarPelaCadeia;
        peer.cStatRecusa = QString::fromLatin1(c.cStatRecusa);
        peer.xMotivoRecusa = c.cStatRecusa == std::string("204")
                                 ? QStringLiteral("Rejei&ccedil;&atilde;o: Duplicidade de NF-e")
                                 : QStringLiteral("Rejei&ccedil;&atilde;o: Falha no Schema XML");
        peer.cStatConsulta = QString::fromLatin1(c.cStatConsulta);
        mails.clear();
        const EmissaoNota::TResultado r = Emitir(id);
        EXPECT_EQ(int(c.fim), int(r.Fim)) << Mensagens().toStdString();
        EXPECT_EQ(QString::fromUtf8(c.mensagem), Mensagens());
        if (*c.mensagem) {
            EXPECT_EQ(MsgFlags::Error, presenter->shown.first().flags);
        }
        EXPECT_EQ(QString::fromLatin1(c.stMov), Coluna(id, "stMov"));
        // The number and the key stay the note's, whatever the answer.
        EXPECT_EQ(QString::number(numero), Coluna(id, "numNF"));
        EXPECT_EQ(r.Chave, Coluna(id, "chaveNFe"));
        EXPECT_EQ(QString::number(numero), UltimoNumero());
        EXPECT_EQ(1, NotasEnviadas());
        const bool consultou = peer.recebidos.contains(r.Chave + QStringLiteral("-ped-sit.xml"));
        EXPECT_EQ(c.cStatRecusa == std::string("204"), consultou);
        EXPECT_EQ(c.fim == TFim::Autorizada ? 1 : 0, mails.size());
        ++numero;
    }
}

TEST_F(EmissaoNotaTest, NoAnswerKeepsNumberAndKeyAndTheNextEmissionAsksFirstAndSendsNothing)
{
    REQUIRE_TEST_DB();
    Nota(20);
    peer.modo = Modo::Silencio;
    EmissaoNota::TResultado r = Emitir(20);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_EQ(QStringLiteral("ERRO AO EMITIR NOTA: Tempo de resposta excedido."), Mensagens());
    EXPECT_EQ(1, NotasEnviadas());
    const QString chave = r.Chave;
    EXPECT_EQ(QStringLiteral("42"), Coluna(20, "numNF"));
    EXPECT_EQ(chave, Coluna(20, "chaveNFe"));
    EXPECT_EQ(QStringLiteral("M"), Coluna(20, "stMov"));

    // A note changed since, whose key would no longer be the one sent, is not built into another.
    Exec(QStringLiteral("UPDATE movimentacao SET serie = '2' WHERE idMovimentacao = 20"));
    conexao->Commit();
    r = Emitir(20);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_TRUE(Mensagens().contains(chave)) << Mensagens().toStdString();
    EXPECT_TRUE(peer.recebidos.isEmpty());
    EXPECT_EQ(chave, Coluna(20, "chaveNFe"));
    Exec(QStringLiteral("UPDATE movimentacao SET serie = '1' WHERE idMovimentacao = 20"));
    conexao->Commit();

    // Asked again while the authority still does not answer: nothing leaves.
    r = Emitir(20);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_EQ(QStringList{chave + QStringLiteral("-ped-sit.xml")}, peer.recebidos);
    EXPECT_EQ(QStringLiteral("M"), Coluna(20, "stMov"));

    // The authority holds it: authorised from the consultation, with the same number and key.
    peer.modo = Modo::Autorizar;
    peer.cStatConsulta = QStringLiteral("100");
    r = Emitir(20);
    EXPECT_EQ(int(TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
    EXPECT_EQ(QStringList{chave + QStringLiteral("-ped-sit.xml")}, peer.recebidos);
    EXPECT_EQ(chave, r.Chave);
    EXPECT_EQ(QStringLiteral("E"), Coluna(20, "stMov"));
    EXPECT_EQ(QStringLiteral("42"), Coluna(20, "numNF"));
    EXPECT_EQ(QStringLiteral("42"), UltimoNumero());
}

TEST_F(EmissaoNotaTest, ARuleFailureKeepsNumberAndKeyAndSendsNothing)
{
    REQUIRE_TEST_DB();
    Nota(25, QStringLiteral("cpfCnpj = '123.456.789-00'"));
    const EmissaoNota::TResultado r = Emitir(25);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    ASSERT_EQ(1, presenter->shown.size());
    EXPECT_EQ(MsgFlags::Error, presenter->shown.first().flags);
    EXPECT_TRUE(peer.recebidos.isEmpty()) << peer.recebidos.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(QStringLiteral("42"), Coluna(25, "numNF"));
    EXPECT_EQ(r.Chave, Coluna(25, "chaveNFe"));
    EXPECT_EQ(44, r.Chave.size());
    EXPECT_EQ(QStringLiteral("M"), Coluna(25, "stMov"));
    EXPECT_EQ(QStringLiteral("42"), UltimoNumero());
    EXPECT_TRUE(mails.isEmpty());
}

TEST_F(EmissaoNotaTest, TwoConnectionsOnOneNumberingGetDistinctNumbers)
{
    REQUIRE_TEST_DB();
    Nota(30);
    Nota(31);
    TConexao outra;
    ConfigureTestConexao(outra, schema());
    outra.Connect();
    QSqlQuery(conexao->Db()).exec(QStringLiteral("SET SESSION innodb_lock_wait_timeout = 1"));
    // The other workstation is drawing its number: this one waits for the numbering's row and,
    // here, gives up without a number.
    EXPECT_EQ(42, RegrasListaMovimentacao::ProximoNumeroNF(outra, 1));
    EmissaoNota::TResultado r = Emitir(30);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    // The server's refusal in Portuguese.
    EXPECT_TRUE(Mensagens().contains(QStringLiteral("Os dados estão em uso em outra estação")))
        << Mensagens().toStdString();
    EXPECT_EQ(QStringLiteral("<null>"), Coluna(30, "numNF"));
    outra.Rollback();
    // Each emission on its own connection: one numbering, two numbers.
    r = Emitir(31, &outra);
    EXPECT_EQ(int(TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
    r = Emitir(30);
    EXPECT_EQ(int(TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
    EXPECT_EQ(QStringLiteral("42"), Coluna(31, "numNF"));
    EXPECT_EQ(QStringLiteral("43"), Coluna(30, "numNF"));
    EXPECT_EQ(QStringLiteral("43"), UltimoNumero());
    EXPECT_NE(Coluna(30, "chaveNFe"), Coluna(31, "chaveNFe"));
}

TEST_F(EmissaoNotaTest, TheChecksBeforeTheNumberStopWithTheirMessageAndDrawNothing)
{
    REQUIRE_TEST_DB();
    const QString chave = NotaTeste::Nota().Chave();
    QDir().mkpath(pasta.filePath(QStringLiteral("Aguardando/lote7")));
    QFile f(pasta.filePath(QStringLiteral("Aguardando/lote7/") + chave + QStringLiteral("-nfe.xml")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case
    {
        QString sets;
        TFim fim;
        const char *mensagem;
        int flags;
    };
    const Case cases[] = {
        {QStringLiteral("tpNota = 'VB'"), TFim::Ignorada, "", 0},
        {QStringLiteral("stMov = 'E'"), TFim::Parada, "A NFe/NFCe já foi emitida.", MsgFlags::Information},
        {QStringLiteral("docProprio = 'N'"), TFim::Parada, "Informe D. Próprio sim para emitir a NFe.",
         MsgFlags::Warning},
        {QStringLiteral("chaveNFe = '%1'").arg(chave), TFim::Parada, "NFe/NFCe aguardando processamento.",
         MsgFlags::Information},
        {QStringLiteral("dtEmissao = '2026-03-11', dtMovimentacao = '2026-03-11'"), TFim::Parada,
         "A data de emissão não pode ser superior a data atual.", MsgFlags::Information},
        // A return note left without its customer: missing or blank, the same refusal.
        {QStringLiteral("nomePessoa = NULL, cpfCnpj = NULL, uf = NULL"), TFim::Parada,
         "Informe o destinatário/Remetente.", MsgFlags::Information},
        {QStringLiteral("finNFe = 4, nomePessoa = '', cpfCnpj = '', uf = ''"), TFim::Parada,
         "Informe o destinatário/Remetente.", MsgFlags::Information},
    };
    qint64 id = 40;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sets.toStdString());
        Nota(++id, c.sets);
        const EmissaoNota::TResultado r = Emitir(id);
        EXPECT_EQ(int(c.fim), int(r.Fim));
        EXPECT_EQ(QString::fromUtf8(c.mensagem), Mensagens());
        if (c.flags) {
            ASSERT_EQ(1, presenter->shown.size());
            EXPECT_EQ(c.flags, presenter->shown.first().flags);
            EXPECT_EQ(QStringLiteral("Movimentação"), presenter->shown.first().caption);
        }
        EXPECT_EQ(QStringLiteral("<null>"), Coluna(id, "numNF"));
        EXPECT_EQ(QStringLiteral("41"), UltimoNumero());
        EXPECT_TRUE(peer.recebidos.isEmpty());
    }
    // Another screen's work still open on the connection: the number and key could not reach the
    // server before the note leaves, so nothing is drawn.
    Nota(++id);
    {
        TUnidadeTrabalho outraTela(*conexao);
        const EmissaoNota::TResultado r = Emitir(id);
        EXPECT_EQ(int(TFim::Parada), int(r.Fim));
        EXPECT_TRUE(Mensagens().contains(QStringLiteral("gravação em aberto"))) << Mensagens().toStdString();
        outraTela.Desfazer();
    }
    EXPECT_EQ(QStringLiteral("<null>"), Coluna(id, "numNF"));
    EXPECT_EQ(QStringLiteral("41"), UltimoNumero());
    // With another emitter the waiting folder is not looked at.
    SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);
    conexao->Commit();
    Nota(++id, QStringLiteral("chaveNFe = '%1'").arg(chave));
    const EmissaoNota::TResultado r = Emitir(id);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_TRUE(Mensagens().startsWith(QStringLiteral("TEmissorNFeFactory.GetEmissorNFe")))
        << Mensagens().toStdString();
}

TEST_F(EmissaoNotaTest, TheDateWindowsAgainstAnInjectedToday)
{
    REQUIRE_TEST_DB();
    // Today is 2024-05-10: the first day allowed is 2023-01-01, two months ago is 2024-03-10,
    // seven days ahead 2024-05-17.
    const QDateTime hoje(QDate(2024, 5, 10), QTime(12, 0));
    EXPECT_EQ(QDate(2023, 1, 1), EmissaoNota::PrimeiroDiaPermitido(hoje.date()));
    struct Case
    {
        const char *modo;
        QDate emissao, movimento;
        std::vector<int> respostas;
        bool segue;
        const char *mensagens; // every box shown, joined by "|"
    };
    const QString emissaoVelha =
        QStringLiteral("A data de emissão é 70 Dia(s) inferior a data atual.Deseja continuar?");
    const QString movimentoVelho =
        QStringLiteral("A data de entrada/saída emissão é 70 inferior a data atual.Deseja continuar?");
    const Case cases[] = {
        {"S", QDate(2024, 5, 10), QDate(2024, 5, 10), {}, true, ""},
        {"S",
         QDate(2024, 5, 11),
         QDate(2024, 5, 11),
         {},
         false,
         "A data de emissão não pode ser superior a data atual."},
        {"S",
         QDate(2022, 12, 31),
         QDate(2024, 5, 10),
         {},
         false,
         "A data de emissão não pode ser inferior a 01/01/2023"},
        {"S", QDate(), QDate(2024, 5, 10), {}, false, "A data de emissão não pode ser inferior a 01/01/2023"},
        {"S", QDate(2024, 3, 1), QDate(2024, 5, 10), {MsgResult::No}, false, "EV"},
        {"S", QDate(2024, 3, 1), QDate(2024, 5, 10), {MsgResult::Yes}, true, "EV"},
        {"S", QDate(2024, 3, 10), QDate(2024, 5, 10), {}, true, ""},
        {"S", QDate(2024, 5, 10), QDate(2024, 5, 17), {}, true, ""},
        {"S",
         QDate(2024, 5, 10),
         QDate(2024, 5, 18),
         {},
         false,
         "A data de entrada/saída não pode ser superior a 17/05/2024"},
        {"E",
         QDate(2024, 5, 10),
         QDate(2024, 5, 11),
         {},
         false,
         "A data de entrada/saída não pode ser superior a data atual."},
        {"E", QDate(2024, 5, 10), QDate(2024, 5, 10), {}, true, ""},
        {"S",
         QDate(2023, 1, 1),
         QDate(2022, 12, 31),
         {MsgResult::Yes},
         false,
         "A data de emissão é 495 Dia(s) inferior a data atual.Deseja continuar?|"
         "A data de entrada/saída não pode ser inferior a 01/01/2023"},
        {"S", QDate(2024, 3, 1), QDate(2024, 3, 1), {MsgResult::Yes, MsgResult::No}, false, "EV|MV"},
        {"S", QDate(2024, 3, 1), QDate(2024, 3, 1), {MsgResult::Yes, MsgResult::Yes}, true, "EV|MV"},
        {"S",
         QDate(2024, 5, 10),
         QDate(2024, 5, 9),
         {},
         false,
         "A data da emissão não pode ser superior a data de movimentação"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.modo) + " " + c.emissao.toString(Qt::ISODate).toStdString() + " " +
                     c.movimento.toString(Qt::ISODate).toStdString());
        presenter->shown.clear();
        presenter->answers.assign(c.respostas.begin(), c.respostas.end());
        const bool segue = EmissaoNota::ChecarDatas(QString::fromLatin1(c.modo), c.emissao, c.movimento, hoje,
                                                    QStringLiteral("Movimentação"));
        EXPECT_EQ(c.segue, segue);
        QString esperado = QString::fromUtf8(c.mensagens);
        esperado.replace(QStringLiteral("EV"), emissaoVelha).replace(QStringLiteral("MV"), movimentoVelho);
        EXPECT_EQ(esperado, Mensagens());
        for (const ShownMessage &s : presenter->shown) {
            EXPECT_EQ(s.text.contains(QStringLiteral("Deseja continuar?")) ? MsgFlags::Question : MsgFlags::Information,
                      s.flags);
        }
    }
}

} // namespace

namespace {

// A code outside its table stops the emission naming the item before anything is numbered: under
// the normal regime (CRT 3) "102" is origin 1 with CST 02, which the CST table lacks; an origin 9
// and a CFOP that no operation starts with are refused the same way.
TEST_F(EmissaoNotaTest, AnUnknownCodeNamesTheItemAndDrawsNoNumber)
{
    REQUIRE_TEST_DB();
    Empresa.CRT = 3;
    struct Case
    {
        const char *item;
        const char *mensagem;
    };
    const Case cases[] = {
        {"cstICMS = '102'", "Item 1: situação tributária do ICMS \"102\" (origem 1, CST 02) fora da tabela."},
        {"cstICMS = '900'", "Item 1: origem da mercadoria \"9\" fora da tabela."},
        {"cstICMS = '000', orig = 9", ""},
        {"cstICMS = '00', orig = 9", "Item 1: origem da mercadoria \"9\" fora da tabela."},
        {"cstICMS = '000', codCfop = '4102'", "Item 1: CFOP \"4102\" fora da tabela."},
    };
    qint64 id = 60;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.item);
        Nota(++id);
        Exec(QStringLiteral("UPDATE itens SET %1 WHERE idMovimentacao = %2").arg(QLatin1String(c.item)).arg(id));
        conexao->Commit();
        const EmissaoNota::TResultado r = Emitir(id);
        if (*c.mensagem == '\0') {
            // The origin the code carries is the item's: "000" is origin 0 whatever `orig` holds.
            EXPECT_EQ(int(TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
            continue;
        }
        EXPECT_EQ(int(TFim::Parada), int(r.Fim));
        EXPECT_EQ(QString::fromUtf8(c.mensagem), Mensagens());
        EXPECT_EQ(QStringLiteral("<null>"), Coluna(id, "numNF"));
        EXPECT_EQ(QStringLiteral("<null>"), Coluna(id, "chaveNFe"));
        EXPECT_TRUE(peer.recebidos.isEmpty());
    }
    EXPECT_EQ(QStringLiteral("42"), UltimoNumero());
}

// An NF-e's duplicates and payments are its receivables: a note whose items changed after its
// instalments were made (3 x 55,80 for a note now of 215,64) is stopped in words before a number
// is drawn, and nothing leaves; once the instalments are the note's (3 x 71,88) it goes, with
// those very duplicates.
TEST_F(EmissaoNotaTest, ReceivablesThatAreNotTheNotesStopItBeforeTheNumber)
{
    REQUIRE_TEST_DB();
    Nota(70);
    Exec(QStringLiteral("UPDATE itens SET valUn = 167.40, subTotal = 167.40 WHERE idMovimentacao = 70"));
    Exec(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, tipo, qtde, valUn, "
                        "subTotal, codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES (7002, 70, 2, "
                        "1, 'P', 1, 48.24, 48.24, '5102', 0, '102', '-1', '07', '07', 'N')"));
    Exec(QStringLiteral("DELETE FROM contas WHERE idOrigem = 70"));
    for (int p = 1; p <= 3; ++p) {
        Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, "
                            "dtVencimento, valor, codTipoPg, parcela, qtdeParcelas, codContasCaixa) VALUES (%1, 'MOV', "
                            "'C', 'A', 70, 1, '2026-03-10 10:00:00', '2026-0%2-10', 55.80, 'DI', %3, 3, '1.01')")
                 .arg(700 + p)
                 .arg(3 + p)
                 .arg(p));
    }
    conexao->Commit();
    EmissaoNota::TResultado r = Emitir(70);
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_EQ(Mensagens(),
              QStringLiteral("As parcelas somam R$ 167,40 e a NF-e R$ 215,64; gere as parcelas novamente."));
    EXPECT_EQ(QStringLiteral("<null>"), Coluna(70, "numNF"));
    EXPECT_EQ(QStringLiteral("<null>"), Coluna(70, "chaveNFe"));
    EXPECT_EQ(QStringLiteral("41"), UltimoNumero());
    EXPECT_TRUE(peer.recebidos.isEmpty());

    Exec(QStringLiteral("UPDATE contas SET valor = 71.88 WHERE idOrigem = 70"));
    conexao->Commit();
    r = Emitir(70);
    ASSERT_EQ(int(TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
    ASSERT_EQ(NotasEnviadas(), 1);
    QStringList dups;
    for (int i = 0; i < peer.recebidos.size(); ++i) {
        if (!peer.recebidos.at(i).endsWith(QStringLiteral("-nfe.xml"))) {
            continue;
        }
        const std::optional<TNotaNFe> nota = TNotaNFe::Ler(peer.conteudos.at(i).toUtf8());
        ASSERT_TRUE(nota);
        EXPECT_EQ(nota->InfNFe().Valor(QStringLiteral("total/ICMSTot/vNF")), QStringLiteral("215.64"));
        for (const TNoXML *d : nota->InfNFe().Filho(QStringLiteral("cobr"))->Filhos(QStringLiteral("dup"))) {
            dups << d->Valor(QStringLiteral("vDup"));
        }
    }
    EXPECT_EQ(dups, (QStringList{"71.88", "71.88", "71.88"}));
}

// A note the builder refuses after its number was drawn gives the number back, in one unit with
// the series; a number another note drew after it stays, for that note's sake.
TEST_F(EmissaoNotaTest, ARefusedBuildGivesItsNumberBack)
{
    REQUIRE_TEST_DB();
    // A refusal of the builder itself (the emitter's city): a note without a recipient stops
    // before any number is drawn.
    Nota(70);
    Empresa.CodCidade.clear();
    EmissaoNota::TResultado r = Emitir(70);
    Empresa.CodCidade = QStringLiteral("3550308");
    EXPECT_EQ(int(TFim::Parada), int(r.Fim));
    EXPECT_TRUE(Mensagens().contains(QStringLiteral("Informe a cidade do emitente"))) << Mensagens().toStdString();
    EXPECT_EQ(0, r.Numero);
    EXPECT_EQ(QStringLiteral("<null>"), Coluna(70, "numNF"));
    EXPECT_EQ(QStringLiteral("41"), UltimoNumero());
    // Mended, the note takes the number the refused attempt had drawn.
    r = Emitir(70);
    EXPECT_EQ(int(TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
    EXPECT_EQ(QStringLiteral("42"), Coluna(70, "numNF"));
    EXPECT_EQ(QStringLiteral("42"), UltimoNumero());
}

// The note list's emission with the system's own transmitter against the scripted authority.
class EmissaoNotaProprioTest : public EmissaoNotaFixture
{
protected:
    void SetUp() override
    {
        EmissaoNotaFixture::SetUp();
        if (!conexao) {
            return;
        }
        Exec(QStringLiteral("DELETE FROM nfe_envios"));
        conexao->Commit();
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 0);
        SetCfgInt(*conexao, Cfg::NFe_TipoCertificado, 0);
        SetCfgText(*conexao, Cfg::NFe_CaminhoCertificado, PkiTeste::Arquivo(QStringLiteral("a1.pfx")));
        SetCfgText(*conexao, Cfg::NFe_SenhaCertificado, PkiTeste::Senha());
        SetCfgText(*conexao, Cfg::NFe_ArquivoCA, PkiTeste::Arquivo(QStringLiteral("ca.pem")));
        SetCfgText(*conexao, Cfg::NFe_ArquivoEnderecos, pasta.filePath(QStringLiteral("EnderecosNFe.txt")));
        SetCfgInt(*conexao, Cfg::NFe_TimeOut, 800);
        conexao->Commit();
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::Proprio, &TEmissorACBrNFe::GetInstance);
        TEmissorACBrNFe::SetDormir([](int) {});
        NovaSefaz();
    }
    void TearDown() override
    {
        TEmissorACBrNFe::SetDormir({});
        TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::Proprio);
        EmissaoNotaFixture::TearDown();
    }
    void NovaSefaz()
    {
        sefaz = std::make_unique<SefazTeste::Sefaz>();
        QFile t(pasta.filePath(QStringLiteral("EnderecosNFe.txt")));
        ASSERT_TRUE(t.open(QIODevice::WriteOnly | QIODevice::Truncate));
        t.write(sefaz->TabelaEnderecos());
    }
    // The notes archived as authorised (not the pending files) under an archive folder.
    QStringList Autorizadas(const QString &pastaEnviadas, const QString &chave = QString()) const
    {
        QStringList r;
        QDirIterator it(pasta.filePath(pastaEnviadas), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString n = it.next();
            if (n.endsWith(QStringLiteral("-nfe.xml")) &&
                (chave.isEmpty() || QFileInfo(n).fileName().startsWith(chave))) {
                r << n;
            }
        }
        return r;
    }

    std::unique_ptr<SefazTeste::Sefaz> sefaz;
};

// An answer that does not authorise the note's own key (a protocol of another key, one without
// nProt, or none because the answer was lost) leaves the note pending: not in effect, no stock
// moved, nothing archived as authorised, its mark kept. Another workstation (its own connection,
// an archive folder without the first one's pending file) asks the authority by key before
// anything leaves, and puts the note in effect only with the protocol of its key.
TEST_F(EmissaoNotaProprioTest, OnlyTheProtocolOfItsOwnKeyPutsItInEffectAndTheRetryAsksByKeyFirst)
{
    REQUIRE_TEST_DB();
    using SefazTeste::Acao;
    struct Case
    {
        const char *nome;
        Acao envio;
        int envios; // sends the authority got in all
    };
    const Case cases[] = {{"protocolo de outra chave", Acao::OutraChave, 2},
                          {"protocolo sem nProt", Acao::SemProtocolo, 1},
                          {"resposta perdida", Acao::AutorizarEDerrubar, 1}};
    const QString estoque =
        QStringLiteral("SELECT COALESCE(SUM(estoque), 0) FROM produtos_estoque WHERE idProduto = 1");
    qint64 id = 80;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        NovaSefaz();
        Nota(++id);
        const QString antes = Texto(estoque);
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        sefaz->Roteiro("nfeAutorizacaoLote", {c.envio});
        const EmissaoNota::TResultado r = Emitir(id);
        EXPECT_EQ(int(TFim::Parada), int(r.Fim)) << Mensagens().toStdString();
        ASSERT_EQ(44, r.Chave.size());
        EXPECT_EQ(QStringLiteral("M"), Coluna(id, "stMov"));
        EXPECT_EQ(antes, Texto(estoque));
        EXPECT_EQ(QStringList(), Autorizadas(QStringLiteral("Enviadas")));
        EXPECT_EQ(QStringLiteral("1"),
                  Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios WHERE chaveNFe = '%1'").arg(r.Chave)));
        const int pedidos = int(sefaz->servidor.Pedidos().size());

        TConexao outra;
        ConfigureTestConexao(outra, schema());
        ASSERT_NO_THROW(outra.Connect());
        QDir().mkpath(pasta.filePath(QStringLiteral("Enviadas2")));
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas2")) + QLatin1Char('\\');
        const EmissaoNota::TResultado depois = Emitir(id, &outra);
        EXPECT_EQ(int(TFim::Autorizada), int(depois.Fim)) << Mensagens().toStdString();
        EXPECT_EQ(r.Chave, depois.Chave);
        const QList<ServidorSefazTeste::Pedido> todos = sefaz->servidor.Pedidos();
        ASSERT_GT(todos.size(), pedidos);
        EXPECT_TRUE(todos[pedidos].Acao.endsWith("/nfeConsultaNF")) << "asked by key first";
        EXPECT_EQ(SefazTeste::Campo(todos[pedidos].Mensagem, "chNFe"), r.Chave.toLatin1());
        EXPECT_EQ(c.envios, int(sefaz->Pedidos("nfeAutorizacaoLote").size()));
        EXPECT_EQ(1, sefaz->Autorizacoes());
        EXPECT_EQ(QStringLiteral("E"), Coluna(id, "stMov"));
        EXPECT_EQ(Currency::fromSql(antes) - Currency(1), Currency::fromSql(Texto(estoque)));
        EXPECT_EQ(QStringLiteral("0"), Texto(QStringLiteral("SELECT COUNT(*) FROM nfe_envios")));
        const QStringList arquivadas = Autorizadas(QStringLiteral("Enviadas2"), r.Chave);
        ASSERT_EQ(1, arquivadas.size());
        QFile f(arquivadas.first());
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray xml = f.readAll();
        EXPECT_EQ(SefazTeste::Campo(xml, "chNFe"), r.Chave.toLatin1());
        EXPECT_TRUE(xml.contains("<nProt>135240000000077</nProt>"));
        EXPECT_EQ(sefaz->Problemas(), QStringList());
        outra.Disconnect();
        TEmissorNFeFactory::GetEmissorNFe(toNFe, *conexao, toEmissao);
    }
}

} // namespace

} // namespace Teste_UEmissaoNota
