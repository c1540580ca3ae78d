// The numbering series and the voiding of numbers on the real tables and the data module's
// shared dataset, under the offscreen platform, with a stand-in emitter registered by the test:
// the justification's length, the numbers proposed and the last number kept, issued documents
// in the range, the emitter's arguments, the emitter missing or refusing, a voiding whose local
// update fails, the kind rule of the record screen and the list's button on other kinds.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TelaBaseTeste.h"
#include "core/UDataSet.h"
#include "core/ui/DBEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "database/UDM1.h"
#include "database/UDefGrupoEmpresa.h"
#include "database/UDefGrupoMovimentacao.h"
#include "database/UDefGrupoSistema.h"
#include "database/uFactorySQLUpdate.h"
#include "fiscal/UEmissorNFeFactory.h"
#include "registries/ui/UAIDF.h"
#include "registries/ui/UfrmInutilizacaoNFe.h"
#include "shell/UVariaveisGlobais.h"

#include <QComboBox>
#include <deque>
#include <QSqlQuery>
#include <QTimer>
#include <QLabel>

namespace Teste_UAIDF {

namespace {

// The emitter of the tests: it keeps the arguments it is given and answers as the test set.
class EmissorTeste : public TEmissorNFe
{
public:
    struct Chamada
    {
        QString cnpj, justificativa;
        int modelo = 0, serie = 0, inicial = 0, final = 0;
    };
    QList<Chamada> chamadas;
    TReturnBoolean resposta{false, true, QString()};

    TReturnBoolean InutilizarSequencia(const QString &ACNPJ, const QString &AJustificativa, int AModelo, int ASerie,
                                       int ANumeroInicial, int ANumeroFinal) override
    {
        chamadas.append({ACNPJ, AJustificativa, AModelo, ASerie, ANumeroInicial, ANumeroFinal});
        return resposta;
    }
    // Nothing else is asked of the emitter here.
    TReturnInteger CancelarNFe(const QString &) override { return {}; }
    TReturnInteger CartaCorrecaoEletronica(int, const QString &) override { return {}; }
    TReturnBoolean VerificarNFe() override { return {}; }
    bool DuplicidadeNFe() override { return false; }
    TReturnBoolean ConsultaServico() override { return {}; }

protected:
    TSituacaoNFe TransmitirNota(const TNotaNFe &, const QByteArray &, int, bool) override { return {}; }
    TSituacaoNFe ConsultarSituacao(const QString &) override { return {}; }
};

class AIDFTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_aidf"); }
    static QString T(const char *tabela) { return QStringLiteral("`%1`.`%2`").arg(Schema(), QLatin1String(tabela)); }

    void prepare() override
    {
        CriarModeloTeste(Schema(), [](TDB &db) {
            DefConfiguracoes(db);
            DefAidfs(db);
            DefMovimentacao(db);
        });
        // The stock triggers of the movements are not part of this schema.
        TestDb::Exec(QStringLiteral("SET @exec_trigger = 1"));
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T("movimentacao"));
        TestDb::Exec(QStringLiteral("SET @exec_trigger = NULL"));
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T("aidfs"));
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("aidfs") +
                     QStringLiteral(" (idAidf, especie, serie, aidf, ultimoNumero) VALUES (1, 'NFE', '002', 'NFE', 120), "
                                    "(2, 'NFCE', '1', 'NFCE', 50), (3, 'CFE', '1', 'CFE', 0)"));
    }

    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        dm = std::make_unique<TDM1>();
        dm->TimerReconect->stop();
        ConfigureTestConexao(*dm->ZConnection, Schema());
        dm->ZConnection->Connect();
        TFactorySQLUpdate::Create(dm->zqAIDFs);
        Empresa = TEmpresa();
        Empresa.CNPJ = QStringLiteral("12.abc.345/01de-35");
        // No emitter kind stored: the factory's default, UniNFe.
        TEmissorNFeFactory::RegistrarEmissor(TTipoEmissorNFe::UniNFe,
                                             [this](TTipoVendaXML tipo, TConexao &, TTipoOperacao operacao) {
                                                 tipos << tipo;
                                                 operacoes << operacao;
                                                 return &emissor;
                                             });
    }

    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        TlstAIDF::ExecutarInutilizacao = nullptr;
        TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::UniNFe);
        Empresa = TEmpresa();
        if (dm) {
            if (dm->ZConnection->Connected()) {
                dm->ZConnection->Rollback();
            }
            dm.reset();
        }
    }

    template <class F> F *Tela()
    {
        return qobject_cast<F *>(MDI.FindForm(QString::fromLatin1(F::staticMetaObject.className())));
    }

    struct Resultado
    {
        bool aberto = false;
        qint64 inicialProposto = 0, finalProposto = 0;
        QStringList mensagens;
        QString status;
    };

    // Opens the list on the series, presses "Inutilizar Sequência" and, in the dialog, types
    // the range (0: as proposed) and the justification, and presses "Inutilizar".
    Resultado Inutilizar(int idAidf, qint64 inicio, qint64 fim, const QString &justificativa,
                         std::deque<int> respostas = {MsgResult::Yes})
    {
        Resultado r;
        TlstAIDF *l = Abrir<TlstAIDF>();
        if (!l) {
            return r;
        }
        EXPECT_TRUE(l->IrPara(idAidf));
        TlstAIDF::ExecutarInutilizacao = [&](TfrmInutilizacaoNFe &d) {
            r.aberto = true;
            d.show();
            r.inicialProposto = qint64(d.edtNumInicial->Value());
            r.finalProposto = qint64(d.edtNumFinal->Value());
            if (inicio) {
                d.edtNumInicial->SetValue(double(inicio));
            }
            if (fim) {
                d.edtNumFinal->SetValue(double(fim));
            }
            d.edtJustificativa->setText(justificativa);
            presenter->shown.clear();
            presenter->answers = respostas;
            QTest::mouseClick(d.BtnInutilizar, Qt::LeftButton);
            r.mensagens = Mensagens();
            r.status = d.lblStatus->text();
            d.close();
            return 0;
        };
        Clica(l, "BtnInutilizar");
        QApplication::setActiveWindow(janela.get());
        return r;
    }

    static qint64 UltimoNumero(int idAidf)
    {
        return Gravado(QStringLiteral("SELECT ultimoNumero FROM ") + T("aidfs") +
                       QStringLiteral(" WHERE idAidf = ") + QString::number(idAidf))
            .toLongLong();
    }

    const QString justificativa = QStringLiteral("Salto na numeracao das notas");
    const QString pergunta = QStringLiteral("Deseja realmente inutilizar a sequencia informada?");
    std::unique_ptr<TDM1> dm;
    EmissorTeste emissor;
    QList<TTipoVendaXML> tipos;
    QList<TTipoOperacao> operacoes;
};

TEST_F(AIDFTest, AJustificationNeedsFifteenCharacters)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        QString justificativa;
        bool aceita;
    };
    const Case cases[] = {
        {QStringLiteral("12345678901234"), false},
        {QStringLiteral("   1234567890123   "), false}, // blanks around it do not count
        {QStringLiteral("123456789012345"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.justificativa.toStdString());
        emissor.chamadas.clear();
        const Resultado r = Inutilizar(2, 0, 0, c.justificativa);
        ASSERT_TRUE(r.aberto);
        if (c.aceita) {
            EXPECT_EQ(QStringList{pergunta}, r.mensagens);
            ASSERT_EQ(1, emissor.chamadas.size());
            EXPECT_EQ(c.justificativa, emissor.chamadas[0].justificativa);
            EXPECT_EQ(QStringLiteral("Inutilizado com Sucesso"), r.status);
        } else {
            EXPECT_EQ(QStringList{QStringLiteral("A justificativa deve conter no mínimo 15 caracteres.")},
                      r.mensagens);
            EXPECT_EQ(MsgFlags::Information, presenter->shown.value(0).flags);
            EXPECT_TRUE(emissor.chamadas.isEmpty());
        }
    }
}

TEST_F(AIDFTest, TheNextNumberIsProposedAndTheLastNumberOnlyRises)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        qint64 inicio, fim; // 0: as proposed
        qint64 ultimo;
    };
    const Case cases[] = {
        {"the proposed number alone", 0, 0, 121},
        {"a range past the last number", 121, 125, 125},
        {"a range below the last number", 100, 105, 120},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        TestDb::Exec(QStringLiteral("UPDATE ") + T("aidfs") + QStringLiteral(" SET ultimoNumero = 120 WHERE idAidf = 1"));
        dm->zqAIDFs->Close();
        emissor.chamadas.clear();
        const Resultado r = Inutilizar(1, c.inicio, c.fim, justificativa);
        ASSERT_TRUE(r.aberto);
        EXPECT_EQ(121, r.inicialProposto);
        EXPECT_EQ(121, r.finalProposto);
        EXPECT_EQ(QStringLiteral("Inutilizado com Sucesso"), r.status);
        ASSERT_EQ(1, emissor.chamadas.size());
        EXPECT_EQ(c.inicio ? c.inicio : 121, emissor.chamadas[0].inicial);
        EXPECT_EQ(c.fim ? c.fim : 121, emissor.chamadas[0].final);
        EXPECT_EQ(c.ultimo, UltimoNumero(1));
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
    }
}

TEST_F(AIDFTest, IssuedNumbersInTheRangeAreRefused)
{
    REQUIRE_TEST_DB();
    // Numbers of this series issued, being assembled, of another series, and someone else's.
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("movimentacao") +
                 QStringLiteral(" (dtMovimentacao, dtEmissao, numNF, stMov, docProprio, idAidf) VALUES "
                                "('2024-05-02', '2024-05-02', 103, 'E', 'S', 1), "
                                "('2024-05-02', '2024-05-02', 101, 'C', 'S', 1), "
                                "('2024-05-02', '2024-05-02', 104, 'M', 'S', 1), "
                                "('2024-05-02', '2024-05-02', 102, 'E', 'S', 2), "
                                "('2024-05-02', '2024-05-02', 105, 'E', 'N', 1), "
                                "('2024-05-02', '2024-05-02', 99, 'E', 'S', 1)"));
    struct Case
    {
        const char *nome;
        qint64 inicio, fim;
        QString mensagem; // empty: voided
    };
    const Case cases[] = {
        {"two issued in the range", 100, 105,
         QStringLiteral("A(s) nota(s) 101, 103 foi(ram) emitida(s) no intervalo.")},
        {"the edges count", 99, 99, QStringLiteral("A(s) nota(s) 99 foi(ram) emitida(s) no intervalo.")},
        {"one being assembled does not count", 104, 104, QString()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        emissor.chamadas.clear();
        const Resultado r = Inutilizar(1, c.inicio, c.fim, justificativa);
        if (c.mensagem.isEmpty()) {
            EXPECT_EQ(QStringList{pergunta}, r.mensagens);
            EXPECT_EQ(1, emissor.chamadas.size());
        } else {
            EXPECT_EQ(QStringList{c.mensagem}, r.mensagens);
            EXPECT_TRUE(emissor.chamadas.isEmpty());
        }
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
    }
    EXPECT_EQ(120, UltimoNumero(1));
}

TEST_F(AIDFTest, TheEmitterGetsTheCompanyModelAndSeries)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int idAidf;
        int modelo;
        TTipoVendaXML tipo;
        int serie;
    };
    const Case cases[] = {{1, 55, toNFe, 2}, {2, 65, toNFCe, 1}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.modelo);
        emissor.chamadas.clear();
        tipos.clear();
        operacoes.clear();
        const Resultado r = Inutilizar(c.idAidf, 0, 0, justificativa);
        ASSERT_EQ(1, emissor.chamadas.size());
        const EmissorTeste::Chamada &ch = emissor.chamadas[0];
        // Without punctuation, the letters of an alphanumeric CNPJ kept in upper case.
        EXPECT_EQ(QStringLiteral("12ABC34501DE35"), ch.cnpj);
        EXPECT_EQ(c.modelo, ch.modelo);
        EXPECT_EQ(c.serie, ch.serie);
        EXPECT_EQ(QList<TTipoVendaXML>{c.tipo}, tipos);
        EXPECT_EQ(QList<TTipoOperacao>{toEmissao}, operacoes);
        for (QMdiSubWindow *sw : area->subWindowList()) {
            sw->close();
        }
        Processar();
    }
    // "No" to the question: the emitter is not even asked for.
    emissor.chamadas.clear();
    tipos.clear();
    Inutilizar(1, 0, 0, justificativa, {MsgResult::No});
    EXPECT_TRUE(emissor.chamadas.isEmpty());
    EXPECT_TRUE(tipos.isEmpty());
}

TEST_F(AIDFTest, AnEmitterMissingOrRefusingLeavesTheSeriesAlone)
{
    REQUIRE_TEST_DB();
    emissor.resposta = {true, false, QStringLiteral("Rejeição: Série não cadastrada")};
    Resultado r = Inutilizar(1, 121, 130, justificativa);
    ASSERT_EQ(2, r.mensagens.size());
    EXPECT_EQ(QStringLiteral("Rejeição: Série não cadastrada"), r.mensagens[1]);
    EXPECT_EQ(MsgFlags::Error, presenter->shown[1].flags);
    EXPECT_EQ(QStringLiteral("Rejeição: Série não cadastrada"), r.status);
    EXPECT_EQ(120, UltimoNumero(1));
    for (QMdiSubWindow *sw : area->subWindowList()) {
        sw->close();
    }
    Processar();

    TEmissorNFeFactory::RemoverEmissor(TTipoEmissorNFe::UniNFe);
    r = Inutilizar(1, 121, 130, justificativa);
    ASSERT_EQ(2, r.mensagens.size());
    EXPECT_TRUE(r.mensagens[1].startsWith(QStringLiteral("TEmissorNFeFactory.GetEmissorNFe: ")));
    EXPECT_TRUE(r.mensagens[1].contains(QStringLiteral("não está disponível"))) << r.mensagens[1].toStdString();
    EXPECT_NE(QStringLiteral("Inutilizado com Sucesso"), r.status);
    EXPECT_EQ(120, UltimoNumero(1));
}

TEST_F(AIDFTest, AVoidingWhoseLastNumberCannotBeStoredSaysBoth)
{
    REQUIRE_TEST_DB();
    TlstAIDF *l = Abrir<TlstAIDF>();
    ASSERT_NE(nullptr, l);
    // From now on the server refuses a plain COMMIT of the data module's connection.
    QSqlQuery q(dm->ZConnection->Db());
    dm->ZConnection->Commit();
    ASSERT_TRUE(q.exec(QStringLiteral("XA START 'kelmora_aidf'")));
    const Resultado r = Inutilizar(1, 121, 125, justificativa);
    q.exec(QStringLiteral("XA END 'kelmora_aidf'"));
    q.exec(QStringLiteral("XA ROLLBACK 'kelmora_aidf'"));
    ASSERT_EQ(1, emissor.chamadas.size());
    ASSERT_EQ(2, r.mensagens.size());
    EXPECT_TRUE(r.mensagens[1].contains(QStringLiteral("foi inutilizada na SEFAZ"))) << r.mensagens[1].toStdString();
    EXPECT_TRUE(r.mensagens[1].contains(QStringLiteral("não foi gravado"))) << r.mensagens[1].toStdString();
    EXPECT_EQ(MsgFlags::Error, presenter->shown[1].flags);
    EXPECT_EQ(r.mensagens[1], r.status);
    EXPECT_EQ(120, UltimoNumero(1));
}

TEST_F(AIDFTest, TheListOpensTheVoidingOnlyForNFeAndNFCe)
{
    REQUIRE_TEST_DB();
    TestDb::Exec(QStringLiteral("INSERT INTO ") + T("aidfs") +
                 QStringLiteral(" (idAidf, especie, serie, aidf, ultimoNumero) VALUES (4, 'nfe', '1', 'NFE', 0)"));
    struct Case
    {
        int idAidf;
        bool abre;
    };
    const Case cases[] = {{1, true}, {2, true}, {3, false}, {4, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.idAidf);
        const Resultado r = Inutilizar(c.idAidf, 0, 0, QString());
        EXPECT_EQ(c.abre, r.aberto);
    }
    TlstAIDF *l = Tela<TlstAIDF>();
    ASSERT_NE(nullptr, l);
    EXPECT_EQ(QStringLiteral("Lista de AIDFs"), l->windowTitle());
    EXPECT_EQ(5, l->SQLBusca().value(0).count(QStringLiteral(" AS ")));
}

TEST_F(AIDFTest, TheRecordScreenFollowsTheKind)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        int especie; // index of "Espécie"; -1 none
        QString aidfDigitado;
        bool editavel;
        QString mensagem;
        const char *gravado; // especie|aidf|ultimoNumero
    };
    const Case cases[] = {
        {2, QStringLiteral("XYZ"), false, QString(), "NFE|NFE|0"},
        {1, QStringLiteral("aidf-77"), true, QString(), "NF1|AIDF-77|0"},
        {-1, QString(), false, QStringLiteral("Selecione a Espécie do AIDF."), nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.especie);
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T("aidfs") + QStringLiteral(" WHERE idAidf > 3"));
        TlstAIDF *l = Abrir<TlstAIDF>();
        ASSERT_NE(nullptr, l);
        Clica(l, "BtnAdd");
        TfchAIDF *f = Tela<TfchAIDF>();
        ASSERT_NE(nullptr, f);
        EXPECT_EQ(QStringLiteral("AIDF"), f->windowTitle());
        EXPECT_EQ(EspeciesAIDF(), [f] {
            QStringList l;
            for (int i = 0; i < f->cbEspecie->count(); ++i) {
                l << f->cbEspecie->itemText(i);
            }
            return l;
        }());
        f->cbEspecie->setCurrentIndex(c.especie);
        EXPECT_EQ(!c.editavel, f->edtAidf->isReadOnly());
        if (c.editavel && !c.aidfDigitado.isEmpty()) {
            Digita(f, "edtAidf", c.aidfDigitado);
        }
        Digita(f, "edtSerie", QStringLiteral("3"));
        presenter->shown.clear();
        presenter->answers = {MsgResult::No};
        Clica(f, "BtnOk");
        QStringList m = Mensagens();
        m.removeAll(QStringLiteral("Deseja inserir outro registro?"));
        if (c.gravado) {
            EXPECT_EQ(QStringList(), m);
            EXPECT_EQ(QString::fromLatin1(c.gravado),
                      Gravado(QStringLiteral("SELECT CONCAT_WS('|', especie, aidf, ultimoNumero) FROM ") + T("aidfs") +
                              QStringLiteral(" WHERE idAidf > 3"))
                          .toString());
        } else {
            EXPECT_EQ(QStringList{c.mensagem}, m);
            EXPECT_EQ(QStringLiteral("AIDF"), presenter->shown.value(0).caption);
            EXPECT_EQ(QStringLiteral("cbEspecie"),
                      QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
        }
        for (QMdiSubWindow *sw : area->subWindowList()) {
            presenter->answers = {MsgResult::Yes};
            sw->close();
        }
        Processar();
    }
}

} // namespace

} // namespace Teste_UAIDF
