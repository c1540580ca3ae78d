// The note list's emission on stored movements of the private server, through the UniNFe emitter
// against its folder-exchange stand-in: authorised (the note sent validates against the schema),
// refused, a duplicate whose consultation authorises this key or does not, no answer and then a
// second emission that asks first and sends nothing, the number committed in every case, two
// connections drawing from one numbering, the checks that stop before a number is drawn, and the
// date windows against an injected today.
#include "ImpressaoQt.h"
#include "NotaTeste.h"
#include "NumeracaoTeste.h"
#include "ScriptedPresenter.h"
#include "UniNFeFalso.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UConfig.h"
#include "core/UMensagens.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoFinanceiro.h"
#include "devices/Blo.ConfigSAT.h"
#include "fiscal/RegrasListaMovimentacao.h"
#include "fiscal/UEmissaoNota.h"
#include "fiscal/UEmissorNFe.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "fiscal/UEmissorUniNFe.h"
#include "fiscal/UXMLNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

using EmissaoNota::TFim;

class EmissaoNotaTest : public FiscalTeste::Fixture
{
protected:
    QString schema() const override { return TestDb::Connection().database.toLower() + QStringLiteral("_enot"); }
    void prepare() override
    {
        CriarModeloTeste(schema(), [](TDB &db) {
            NumeracaoTeste::DefinirTabelas(db);
            DefContasCaixa(db);
            DefTipoPg(db);
            DefContas(db);
            DefNcm(db);
            DefSimp(db);
            DefPaises(db);
        });
    }
    void SetUp() override
    {
        FiscalTeste::Fixture::SetUp();
        if (!conexao) {
            return;
        }
        ASSERT_TRUE(pasta.isValid());
        qputenv("KELMORA_HOME", QFile::encodeName(pasta.path()));
        qputenv("TEMP", QFile::encodeName(pasta.filePath(QStringLiteral("tmp"))));
        QDir().mkpath(pasta.filePath(QStringLiteral("tmp")));
        SetConfigFileName(pasta.filePath(QStringLiteral("LOJA.cfg")));
        TConfigIni::DeleteInstance();
        TConfigSATBlo::DeleteInstance();
        TEmissorNFe::DeleteInstance();
        presenter = &ScriptedPresenter::Install();
        Empresa = TEmpresa();
        Empresa.CodCidade = QStringLiteral("3550308");
        Empresa.UF = QStringLiteral("SP");
        Empresa.CNPJ = QStringLiteral("11.222.333/0001-81");
        Empresa.RazaoSocial = QStringLiteral("PET SHOP AMIGO FIEL LTDA");
        Empresa.Logradouro = QStringLiteral("Rua das Flores");
        Empresa.Numero = QStringLiteral("100");
        Empresa.Bairro = QStringLiteral("Centro");
        Empresa.Cidade = QStringLiteral("São Paulo");
        Empresa.CEP = QStringLiteral("01001-000");
        Empresa.Tel = QStringLiteral("(11) 3333-4444");
        Empresa.IE = QStringLiteral("110.042.490.114");
        Empresa.CRT = 1;
        Empresa.Ambiente = 2;
        for (const char *nome : {"Enviar", "Enviadas", "Erro", "Retorno", "Aguardando"}) {
            QDir().mkpath(pasta.filePath(QString::fromLatin1(nome)));
        }
        Empresa.Enviar = pasta.filePath(QStringLiteral("Enviar")) + QLatin1Char('\\');
        Empresa.Enviadas = pasta.filePath(QStringLiteral("Enviadas")) + QLatin1Char('\\');
        Empresa.Recusadas = pasta.filePath(QStringLiteral("Erro")) + QLatin1Char('\\');
        Empresa.Retorno = pasta.filePath(QStringLiteral("Retorno")) + QLatin1Char('\\');
        Empresa.Aguardando = pasta.filePath(QStringLiteral("Aguardando")) + QLatin1Char('\\');
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::UniNFe, &TEmissorUniNFe::GetInstance);
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = [this](int) { peer.Passo(); };
        espera.Agora = [this] { return agora; };

        // The engine commits: what an earlier test kept goes first.
        for (const char *t : {"contas", "itens", "movimentacao", "aidfs"}) {
            Exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        }
        Exec(QStringLiteral("DELETE FROM configuracoes WHERE grupo IN ('NFe', 'InfoGeral')"));
        SetCfgText(*conexao, Cfg::NFe_pastaSchemas, NotaTeste::PastaSchemas());
        SetCfgInt(*conexao, Cfg::NFe_EmissorNFe, 1);
        Exec(QStringLiteral("INSERT IGNORE INTO nat_op (idNatOp, descricao, tipo, alteraProduto, transferencia) "
                            "VALUES (1, 'VENDA DE MERCADORIA', 'S', 'N', 'N')"));
        Exec(QStringLiteral("INSERT IGNORE INTO contas_caixa (codContasCaixa, descricao) VALUES ('1.01', 'VENDAS')"));
        Exec(QStringLiteral("INSERT IGNORE INTO paises (codPais, pais) VALUES ('1058', 'BRASIL')"));
        Exec(QStringLiteral("INSERT IGNORE INTO tipo_pg (codTipoPg, descricao, tPag) VALUES ('DI', 'DINHEIRO', 1)"));
        Exec(QStringLiteral("INSERT IGNORE INTO produtos (idProduto, idgrupoProduto, nome, un, ncm) VALUES "
                            "(1, 1, 'RACAO CAES 15KG', 'UN', '23091000')"));
        Exec(QStringLiteral("INSERT INTO aidfs (idAidf, especie, serie, aidf, ultimoNumero) VALUES "
                            "(1, 'NFE', '1', 'NFE', 41)"));
        conexao->Commit();
    }
    void TearDown() override
    {
        TEsperaArquivosNFe &espera = TEmissorUniNFe::Espera();
        espera.Dormir = nullptr;
        espera.Agora = nullptr;
        TEmissorNFe::DeleteInstance();
        TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::UniNFe);
        TConfigSATBlo::DeleteInstance();
        TConfigIni::DeleteInstance();
        SetConfigFileName(QString());
        SetMessagePresenter(nullptr);
        qunsetenv("KELMORA_HOME");
        qunsetenv("TEMP");
        Empresa = TEmpresa();
        FiscalTeste::Fixture::TearDown();
    }

    // An exit NF-e of 100.00 paid in cash, dated today, numbering 1 without a number; `sets`
    // change its columns. Committed, as a note saved by its editor.
    void Nota(qint64 id, const QString &sets = {})
    {
        Exec(QStringLiteral(
                 "INSERT INTO movimentacao (idMovimentacao, stMov, tpNota, modoMov, dtMovimentacao, hrMovimentacao, "
                 "tpEmissao, dtEmissao, hrEmissao, numNF, cpfCnpj, nomePessoa, codcidade, codPais, uf, cidade, "
                 "bairro, logradouro, numero, cep, emial, idNatOp, idAidf, especie, serie, docProprio, finNFe, "
                 "modFrete, valICMSST) VALUES (%1, 'M', 'NFe', 'S', '2026-03-10', '10:00:00', '1', '2026-03-10', "
                 "'10:00:00', NULL, '529.982.247-25', 'MARIA DA SILVA', '3550308', '1058', 'SP', 'São Paulo', "
                 "'Centro', 'Rua A', '10', '01002-000', 'maria@example.com', 1, 1, 'NFe', '1', 'S', 1, 9, 0)")
                 .arg(id));
        if (!sets.isEmpty()) {
            Exec(QStringLiteral("UPDATE movimentacao SET %1 WHERE idMovimentacao = %2").arg(sets).arg(id));
        }
        Exec(QStringLiteral("INSERT INTO itens (idMovimentacaoItem, idMovimentacao, idItem, idProduto, tipo, qtde, "
                            "valUn, subTotal, codCfop, orig, cstICMS, cstIPI, cstPIS, cstCOFINS, cancelado) VALUES "
                            "(%1, %2, 1, 1, 'P', 1, 100, 100, '5102', 0, '102', '-1', '07', '07', 'N')")
                 .arg(id * 100 + 1)
                 .arg(id));
        Exec(QStringLiteral("INSERT INTO contas (idConta, tpOrigem, tipo, status, idOrigem, idCaixa, dtLancamento, "
                            "dtVencimento, valor, codTipoPg, valBaixa, dtBaixa, codContasCaixa) VALUES (%1, 'MOV', "
                            "'C', 'P', %2, 1, '2026-03-10 10:00:00', '2026-03-10', 100, 'DI', 100, "
                            "'2026-03-10 18:00:00', '1.01')")
                 .arg(id * 10)
                 .arg(id));
        conexao->Commit();
    }
    EmissaoNota::TResultado Emitir(qint64 id, TConexao *c = nullptr)
    {
        EmissaoNota::TAmbiente a;
        a.Titulo = QStringLiteral("Movimentação");
        a.Agora = [this] { return agora; };
        a.EnviarEmail = [this](TEmissorNFe &e, const QString &email) {
            mails << email + QLatin1Char(' ') + e.GetACBrNFe()->NotasFiscais.first().Chave();
            return TReturnBoolean{};
        };
        presenter->shown.clear();
        peer.recebidos.clear();
        peer.conteudos.clear();
        return EmissaoNota::Emitir(c ? *c : *conexao, id, a);
    }
    // What another workstation reads: only what was committed.
    QString Coluna(qint64 id, const char *coluna)
    {
        conexao->Rollback();
        return Texto(
            QStringLiteral("SELECT %1 FROM movimentacao WHERE idMovimentacao = %2").arg(QLatin1String(coluna)).arg(id));
    }
    QString UltimoNumero()
    {
        conexao->Rollback();
        return Texto(QStringLiteral("SELECT ultimoNumero FROM aidfs WHERE idAidf = 1"));
    }
    int NotasEnviadas() const
    {
        int n = 0;
        for (const QString &r : peer.recebidos) {
            n += r.endsWith(QStringLiteral("-nfe.xml")) ? 1 : 0;
        }
        return n;
    }
    QString Mensagens() const
    {
        QStringList m;
        for (const ShownMessage &s : presenter->shown) {
            m << s.text;
        }
        return m.join(QLatin1Char('|'));
    }

    const QDateTime agora = QDateTime(QDate(2026, 3, 10), QTime(14, 0), QTimeZone(-3 * 3600));
    QTemporaryDir pasta;
    UniNFeFalso peer;
    ScriptedPresenter *presenter = nullptr;
    QStringList mails;
};

TEST_F(EmissaoNotaTest, AuthorisedTakesTheNextNumberSendsAValidNoteMarksItAndMailsIt)
{
    REQUIRE_TEST_DB();
    Nota(1);
    const EmissaoNota::TResultado r = Emitir(1);
    ASSERT_EQ(int(TFim::Autorizada), int(r.Fim)) << Mensagens().toStdString();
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
    EXPECT_TRUE(Mensagens().contains(QStringLiteral("Lock wait timeout"))) << Mensagens().toStdString();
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
