// The label settings window under the offscreen platform, on a settings table of its own: the
// window's defaults against the printing defaults, a fixed column count, the preview's
// geometry, when "Inverter" shows, saving every key, and a failing key leaving no key written.
#include "ConexaoTeste.h"
#include "ModeloTeste.h"
#include "TelaBaseTeste.h"
#include "core/UCatalogoConfig.h"
#include "core/ui/ComboBoxEx2.h"
#include "core/ui/SpinEditEx.h"
#include "database/UDefGrupoSistema.h"
#include "stock/ui/UfrmConfigEtiqueta.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QLabel>

namespace Teste_UfrmConfigEtiqueta {

class ConfigEtiquetaTest : public TelaBaseTeste
{
protected:
    static QString Schema() { return TestDb::Connection().database.toLower() + QStringLiteral("_etq"); }
    static QString T(const char *tabela) { return QStringLiteral("`%1`.`%2`").arg(Schema(), QLatin1String(tabela)); }

    void prepare() override
    {
        CriarModeloTeste(Schema(), [](TDB &db) { DefConfiguracoes(db); });
        TestDb::Exec(QStringLiteral("DROP TRIGGER IF EXISTS ") + T("etq_recusa"));
        TestDb::Exec(QStringLiteral("DELETE FROM ") + T("configuracoes") + QStringLiteral(" WHERE grupo = 'ETIQUETA'"));
    }
    void SetUp() override
    {
        TelaBaseTeste::SetUp();
        if (!TestDb::Available()) {
            return;
        }
        cfg = std::make_unique<TConexao>(QStringLiteral("etq_cfg"));
        ConfigureTestConexao(*cfg, Schema());
        cfg->Connect();
    }
    void TearDown() override
    {
        TelaBaseTeste::TearDown();
        if (cfg && cfg->Connected()) {
            cfg->Rollback();
        }
        cfg.reset();
    }

    TfrmConfigEtiqueta *AbrirJanela(int qtdeColunas = -1)
    {
        MDI.CriaForm(QStringLiteral("TfrmConfigEtiqueta"), [this] { return new TfrmConfigEtiqueta(cfg.get()); });
        auto *f = MDI.FormCriado<TfrmConfigEtiqueta>();
        EXPECT_NE(nullptr, f);
        if (f) {
            f->SetConfiguracao(QStringLiteral("Etiqueta"), qtdeColunas);
        }
        return f;
    }
    int Gravadas()
    {
        return Gravado(QStringLiteral("SELECT COUNT(*) FROM ") + T("configuracoes") +
                       QStringLiteral(" WHERE grupo = 'ETIQUETA'"))
            .toInt();
    }
    QString Valor(const char *chave)
    {
        return Gravado(QStringLiteral("SELECT valor FROM ") + T("configuracoes") +
                       QStringLiteral(" WHERE grupo = 'ETIQUETA' AND chave = '%1'")
                           .arg(QString::fromLatin1(chave).toUpper()))
            .toString();
    }

    std::unique_ptr<TConexao> cfg;
};

TEST_F(ConfigEtiquetaTest, WindowDefaultsDifferFromThePrintingDefaults)
{
    REQUIRE_TEST_DB();
    TfrmConfigEtiqueta *f = AbrirJanela();
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("Configuração de Etiqueta"), f->windowTitle());
    // The window shows PPLA, 300 dots per inch and one column...
    EXPECT_EQ(QStringLiteral("etqPpla"), f->cbModelo->currentText());
    EXPECT_EQ(QStringLiteral("dpi300"), f->cbDPI->currentText());
    EXPECT_EQ(QStringLiteral("[1] Uma coluna"), f->cbQtdeColunas->currentText());
    EXPECT_TRUE(f->cbQtdeColunas->isEnabled());
    EXPECT_EQ(QStringLiteral("[1] Simples"), f->cbTipo->currentText()); // "0" matches no item
    EXPECT_EQ(QStringLiteral("[0] Sem"), f->cbRetorno->currentText());
    EXPECT_EQ(QStringLiteral("1"), f->cbPorta->currentText());
    const QList<QPair<TSpinEditEx *, int>> spins = {
        {f->seAvanco, 600}, {f->seTemp, 10},   {f->seBorda, 1},          {f->seIntervalo, 1},
        {f->seLargura, 10}, {f->seAltura, 10}, {f->seMargemSuperior, 1}, {f->seMargemEsquerda, 1}};
    for (const auto &[s, v] : spins) {
        EXPECT_EQ(v, s->value()) << s->objectName().toStdString();
    }
    EXPECT_TRUE(f->cbInverter->isHidden()); // a price label: hidden and so unchecked
    EXPECT_FALSE(f->cbInverter->isChecked());
    // ...while printing with no key stored is PPLB at 203 dots per inch, three columns, "Simples".
    EXPECT_EQ(2, CfgInt(*cfg, Cfg::Etiqueta_modelo, CfgPadrao2));
    EXPECT_EQ(0, CfgInt(*cfg, Cfg::Etiqueta_dpi, CfgPadrao2));
    EXPECT_EQ(3, CfgInt(*cfg, Cfg::Etiqueta_qtdeColunas, CfgPadrao2));
    EXPECT_EQ(1, CfgInt(*cfg, Cfg::Etiqueta_tipo, CfgPadrao2));
    EXPECT_EQ(QString(), CfgText(*cfg, Cfg::Etiqueta_porta, CfgPadrao2));
    EXPECT_EQ(4, CfgInt(*cfg, Cfg::Etiqueta_borda, CfgPadrao2));
    EXPECT_EQ(30, CfgInt(*cfg, Cfg::Etiqueta_largura, CfgPadrao2));
    EXPECT_FALSE(CfgBool(*cfg, Cfg::Etiqueta_inverter, CfgPadrao2));
}

TEST_F(ConfigEtiquetaTest, StoredKeysAndAFixedColumnCount)
{
    REQUIRE_TEST_DB();
    for (const char *kv :
         {"('ETIQUETA', 'TIPO', '3')", "('ETIQUETA', 'QTDECOLUNAS', '2')", "('ETIQUETA', 'MODELO', '6')",
          "('ETIQUETA', 'RETORNO', '2')", "('ETIQUETA', 'PORTA', '/dev/usb/lp0')", "('ETIQUETA', 'INVERTER', 'True')",
          "('ETIQUETA', 'LARGURA', '55')"}) {
        TestDb::Exec(QStringLiteral("INSERT INTO ") + T("configuracoes") +
                     QStringLiteral(" (grupo, chave, valor) VALUES ") + QString::fromLatin1(kv));
    }
    TfrmConfigEtiqueta *f = AbrirJanela(3);
    ASSERT_NE(nullptr, f);
    EXPECT_EQ(QStringLiteral("[3] Três colunas"), f->cbQtdeColunas->currentText());
    EXPECT_FALSE(f->cbQtdeColunas->isEnabled());
    EXPECT_EQ(QStringLiteral("[3] Fabricação Roupa"), f->cbTipo->currentText());
    EXPECT_EQ(QStringLiteral("BEMATECH"), f->cbModelo->currentText());
    EXPECT_EQ(QStringLiteral("[2] Off"), f->cbRetorno->currentText());
    EXPECT_EQ(QStringLiteral("/dev/usb/lp0"), f->cbPorta->currentText());
    EXPECT_EQ(55, f->seLargura->value());
    EXPECT_FALSE(f->cbInverter->isHidden()); // a clothing tag in three columns
    EXPECT_TRUE(f->cbInverter->isChecked());
}

TEST_F(ConfigEtiquetaTest, PreviewGeometry)
{
    REQUIRE_TEST_DB();
    TfrmConfigEtiqueta *f = AbrirJanela();
    ASSERT_NE(nullptr, f);
    f->seBorda->setValue(4);
    f->seLargura->setValue(30);
    f->seAltura->setValue(20);
    f->seIntervalo->setValue(3);
    f->seMargemSuperior->setValue(2);
    f->seMargemEsquerda->setValue(6);
    struct Case
    {
        int colunas;
        int largura;
        QList<int> esquerdas;
    };
    const Case cases[] = {{1, 38, {4}}, {2, 71, {4, 37}}, {3, 104, {4, 37, 70}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.colunas);
        f->cbQtdeColunas->SetIndexByCode(QString::number(c.colunas), -1);
        EXPECT_EQ(c.largura, f->pPapel->width());
        EXPECT_EQ(30, f->pPapel->height());
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(i >= c.esquerdas.size(), f->shpEtiqueta[i]->isHidden()) << i;
            if (i < c.esquerdas.size()) {
                EXPECT_EQ(QRect(c.esquerdas[i], 5, 30, 20), f->shpEtiqueta[i]->geometry()) << i;
                EXPECT_EQ(QPoint(6, 2), f->lblExemplo[i]->pos()) << i;
                EXPECT_EQ(QStringLiteral("EXEMPLO"), f->lblExemplo[i]->text());
            }
        }
    }
}

TEST_F(ConfigEtiquetaTest, InverterOnlyForClothingTagsInThreeColumns)
{
    REQUIRE_TEST_DB();
    TfrmConfigEtiqueta *f = AbrirJanela();
    ASSERT_NE(nullptr, f);
    struct Case
    {
        const char *tipo;
        const char *colunas;
        bool visivel;
    };
    const Case cases[] = {{"1", "3", false}, {"2", "3", true},  {"3", "3", true}, {"4", "3", false},
                          {"2", "2", false}, {"3", "1", false}, {"2", "3", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.tipo) + "/" + c.colunas);
        f->cbTipo->SetIndexByCode(QString::fromLatin1(c.tipo), -1);
        f->cbQtdeColunas->SetIndexByCode(QString::fromLatin1(c.colunas), -1);
        EXPECT_EQ(!c.visivel, f->cbInverter->isHidden());
        if (c.visivel) {
            f->cbInverter->setChecked(true);
        } else {
            EXPECT_FALSE(f->cbInverter->isChecked());
        }
    }
    // "[2] Roupa" in three columns, checked; two columns hides and unchecks it.
    f->cbQtdeColunas->SetIndexByCode(QStringLiteral("2"), -1);
    EXPECT_TRUE(f->cbInverter->isHidden());
    EXPECT_FALSE(f->cbInverter->isChecked());
}

TEST_F(ConfigEtiquetaTest, OkWritesEveryKeyAndCloses)
{
    REQUIRE_TEST_DB();
    TfrmConfigEtiqueta *f = AbrirJanela();
    ASSERT_NE(nullptr, f);
    f->cbPorta->setEditText(QStringLiteral("ARGOX"));
    f->cbModelo->setCurrentIndex(5);
    f->cbDPI->setCurrentIndex(2);
    f->cbTipo->SetIndexByCode(QStringLiteral("2"), -1);
    f->cbQtdeColunas->SetIndexByCode(QStringLiteral("3"), -1);
    f->cbRetorno->SetIndexByCode(QStringLiteral("1"), -1);
    f->cbInverter->setChecked(true);
    f->seAvanco->setValue(450);
    f->seTemp->setValue(12);
    f->seBorda->setValue(4);
    f->seIntervalo->setValue(3);
    f->seLargura->setValue(30);
    f->seAltura->setValue(20);
    f->seMargemSuperior->setValue(2);
    f->seMargemEsquerda->setValue(5);
    Clica(f, "BtnOk");
    EXPECT_EQ(QStringList(), Mensagens());
    EXPECT_FALSE(Aberto<TfrmConfigEtiqueta>());
    struct Case
    {
        const char *chave;
        const char *valor;
    };
    const Case cases[] = {{"porta", "ARGOX"},    {"modelo", "5"},         {"dpi", "2"},           {"tipo", "2"},
                          {"qtdeColunas", "3"},  {"retorno", "1"},        {"avanco", "450"},      {"inverter", "True"},
                          {"temperatura", "12"}, {"borda", "4"},          {"intervalo", "3"},     {"largura", "30"},
                          {"altura", "20"},      {"margemSuperior", "2"}, {"margemEsquerda", "5"}};
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.valor), Valor(c.chave)) << c.chave;
    }
    EXPECT_EQ(int(std::size(cases)), Gravadas());
}

TEST_F(ConfigEtiquetaTest, AFailingKeyLeavesNoKeyWritten)
{
    REQUIRE_TEST_DB();
    // The server refuses the "largura" key, the twelfth of fifteen.
    TestDb::Exec(QStringLiteral("CREATE TRIGGER ") + T("etq_recusa") + QStringLiteral(" BEFORE INSERT ON ") +
                 T("configuracoes") +
                 QStringLiteral(" FOR EACH ROW BEGIN IF UPPER(NEW.chave) = 'LARGURA' THEN SIGNAL SQLSTATE '45000' "
                                "SET MESSAGE_TEXT = 'largura recusada'; END IF; END"));
    TfrmConfigEtiqueta *f = AbrirJanela();
    ASSERT_NE(nullptr, f);
    f->cbPorta->setEditText(QStringLiteral("ARGOX"));
    f->seLargura->setValue(44);
    Clica(f, "BtnOk");
    ASSERT_FALSE(presenter->shown.isEmpty());
    EXPECT_TRUE(presenter->lastText().contains(QStringLiteral("largura recusada")))
        << presenter->lastText().toStdString();
    EXPECT_TRUE(Aberto<TfrmConfigEtiqueta>());
    EXPECT_EQ(QStringLiteral("ARGOX"), f->cbPorta->currentText());
    EXPECT_EQ(44, f->seLargura->value());
    EXPECT_EQ(0, Gravadas());
    // Nor are the earlier keys pending on the window's transaction.
    QSqlQuery q(cfg->Db());
    ASSERT_TRUE(q.exec(QStringLiteral("SELECT COUNT(*) FROM configuracoes WHERE grupo = 'ETIQUETA'")));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(0, q.value(0).toInt());
    q.finish();
    cfg->Rollback(); // the trigger's table is free again
    TestDb::Exec(QStringLiteral("DROP TRIGGER ") + T("etq_recusa"));
}

} // namespace Teste_UfrmConfigEtiqueta
