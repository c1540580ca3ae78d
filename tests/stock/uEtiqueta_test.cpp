// The printing base: which layout each label reaches, in which column, and which rows are
// printed (full rows, the incomplete last row, empty rows fed), told by a recording language
// in place of the printer's; the layer's start settings, the refusal of a barcode that is not
// an EAN-13 and of a layout that does not exist, and the helpers of the layouts.
#include "EtiquetaTeste.h"
#include "core/Exception.h"
#include "stock/uEtiqueta.h"

#include <QStringList>

namespace Teste_uEtiqueta {

namespace {

// Each row as "[what the layouts drew] x copies +advance".
class TLinguagemGravadora : public TEtqLinguagem
{
public:
    QByteArray Inicio(const TEtqConfig &) override { return "INICIO\n"; }
    QByteArray Etiqueta(const TEtqConfig &, const QList<TEtqElemento> &elementos, int copias, int avanco) override
    {
        QStringList l;
        for (const TEtqElemento &e : elementos) {
            l << e.Conteudo;
        }
        return QStringLiteral("[%1] x%2 +%3\n").arg(l.join(QLatin1Char(' '))).arg(copias).arg(avanco).toUtf8();
    }
    QByteArray Fim(const TEtqConfig &) override { return "FIM\n"; }
};

// Layouts that draw their name, the label's key and the column.
class TEtiquetaGravadora : public TImprimeEtiqueta
{
public:
    TEtiquetaGravadora()
    {
        ETQ().SetModelo(etqPplb);
        ETQ().SetLinguagem(std::make_unique<TLinguagemGravadora>());
        SetPorta(QStringLiteral("gravador"));
    }
    int preparados = 0;

protected:
    void Preparar() override { ++preparados; }
    void marca(const char *layout, const TEtiqueta &e, int coluna)
    {
        Texto(2, 1, 1, 0, 0, QStringLiteral("%1(%2,%3)").arg(QLatin1String(layout)).arg(e.ID).arg(coluna));
    }
    void ImprimirSimples1(const TEtiqueta &e) override { marca("S1", e, 1); }
    void ImprimirSimples2(const TEtiqueta &e, int c) override { marca("S2", e, c); }
    void ImprimirSimples3(const TEtiqueta &e, int c) override { marca("S3", e, c); }
    void ImprimirFabricacaoSimples1(const TEtiqueta &e) override { marca("FS1", e, 1); }
    void ImprimirFabricacaoSimples3(const TEtiqueta &e, int c) override { marca("FS3", e, c); }
    void ImprimirRoupa1(const TEtiqueta &) override { throw Exception(QStringLiteral("Não implementado")); }
    void ImprimirRoupa3(const TEtiqueta &e, int c) override { marca("R3", e, c); }
    void ImprimirFabricacaoRoupa3(const TEtiqueta &e, int c) override { marca("FR3", e, c); }
};

class ImprimeEtiquetaTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        TImpressoraEtiqueta::EnviarTrabalho = [this](const QString &porta, const QByteArray &trabalho) {
            portas << porta;
            enviado += trabalho;
        };
    }
    void TearDown() override { TImpressoraEtiqueta::EnviarTrabalho = nullptr; }
    QStringList portas;
    QByteArray enviado;
};

} // namespace

TEST_F(ImprimeEtiquetaTest, RowsFollowTheTypeAndTheColumns)
{
    struct Case
    {
        const char *nome;
        TTipoEtiqueta tipo;
        int colunas;
        QList<QPair<int, int>> etiquetas; // key, copies
        const char *linhas;
    };
    const Case cases[] = {
        {"5 labels in 3 columns give 2 rows",
         Simples,
         3,
         {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}},
         "[S3(1,1) S3(2,2) S3(3,3)] x1 +600\n[S3(4,1) S3(5,2)] x1 +600\n"},
        {"Qtde 4 in 2 columns fills two rows",
         Simples,
         2,
         {{7, 4}},
         "[S2(7,1) S2(7,2)] x1 +600\n[S2(7,1) S2(7,2)] x1 +600\n"},
        {"Roupa in 2 columns feeds empty rows", Roupa, 2, {{1, 1}, {2, 1}, {3, 1}}, "[] x1 +600\n[] x1 +600\n"},
        {"Fabricacao Roupa in 1 column feeds an empty label per copy",
         FabricacaoRoupa,
         1,
         {{1, 2}, {2, 1}},
         "[] x1 +600\n[] x1 +600\n[] x1 +600\n"},
        {"one column, one label per row",
         Simples,
         1,
         {{1, 1}, {2, 2}},
         "[S1(1,1)] x1 +600\n[S1(2,1)] x1 +600\n[S1(2,1)] x1 +600\n"},
        {"Fabricacao Simples in 1 and 3 columns",
         FabricacaoSimples,
         3,
         {{1, 4}},
         "[FS3(1,1) FS3(1,2) FS3(1,3)] x1 +600\n[FS3(1,1)] x1 +600\n"},
        {"Roupa and Fabricacao Roupa in 3 columns", Roupa, 3, {{8, 3}}, "[R3(8,1) R3(8,2) R3(8,3)] x1 +600\n"},
        {"Fabricacao Roupa in 3 columns", FabricacaoRoupa, 3, {{9, 1}}, "[FR3(9,1)] x1 +600\n"},
        {"no copies print nothing", Simples, 3, {{1, 0}, {2, -1}}, ""},
        {"Nenhuma feeds rows of 3", Nenhuma, 3, {{1, 4}}, "[] x1 +600\n[] x1 +600\n"},
        {"a full last row prints once", Simples, 2, {{1, 1}, {2, 1}}, "[S2(1,1) S2(2,2)] x1 +600\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        enviado.clear();
        TEtiquetaGravadora imp;
        EtiquetaTeste::Configurar(imp, c.tipo, c.colunas);
        for (const auto &[id, qtde] : c.etiquetas) {
            auto e = EtiquetaTeste::Produto(id, qtde);
            imp.LstEtiquetas() << e;
        }
        TReturnBoolean r;
        imp.Imprimir(r);
        EXPECT_FALSE(r.HasError);
        EXPECT_TRUE(r.Value);
        EXPECT_TRUE(r.Mensage.isEmpty());
        EXPECT_EQ(1, imp.preparados);
        EXPECT_EQ(QString::fromUtf8("INICIO\n") + QString::fromUtf8(c.linhas) + QStringLiteral("FIM\n"),
                  QString::fromUtf8(enviado));
    }
    EXPECT_EQ(QStringList(std::size(cases), QStringLiteral("gravador")), portas);
}

TEST_F(ImprimeEtiquetaTest, OneColumnClothingIsNotImplementedAndSendsNothing)
{
    TEtiquetaGravadora imp;
    EtiquetaTeste::Configurar(imp, Roupa, 1);
    imp.LstEtiquetas() << EtiquetaTeste::Produto(1) << EtiquetaTeste::Produto(2);
    TReturnBoolean r;
    try {
        imp.Imprimir(r);
        ADD_FAILURE() << "no error";
    } catch (const Exception &e) {
        EXPECT_EQ(QStringLiteral("Não implementado"), e.message());
    }
    EXPECT_TRUE(enviado.isEmpty());
    EXPECT_FALSE(imp.ETQ().Ativo());
}

TEST_F(ImprimeEtiquetaTest, ABarcodeThatIsNotEan13RefusesTheRunNamingTheProduct)
{
    struct Case
    {
        const char *codigo;
        bool aceito;
    };
    const Case cases[] = {
        {"7891234567895", true},
        {"789123456789", true},
        {"7891234567894", false},
        {"78912345678", false},
        {"", false},
        {"78912345678X5", false},
        {"7891234567\"95", false},
        {"78912345678955", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.codigo);
        enviado.clear();
        TEtiquetaGravadora imp;
        EtiquetaTeste::Configurar(imp, Simples, 3);
        imp.LstEtiquetas() << EtiquetaTeste::Produto(1);
        auto ruim = EtiquetaTeste::Produto(77);
        ruim->Nome = QStringLiteral("COLEIRA\x02 AZUL");
        ruim->CodBarras = QString::fromLatin1(c.codigo);
        imp.LstEtiquetas() << ruim;
        TReturnBoolean r;
        if (c.aceito) {
            imp.Imprimir(r);
            EXPECT_FALSE(r.HasError);
            continue;
        }
        try {
            imp.Imprimir(r);
            ADD_FAILURE() << "accepted";
        } catch (const Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("produto 77 - COLEIRA AZUL"))) << e.message().toStdString();
        }
        EXPECT_TRUE(enviado.isEmpty());
        EXPECT_EQ(0, imp.preparados);
    }
    // Nothing drawn, nothing refused: an empty row carries no barcode.
    TEtiquetaGravadora vazia;
    EtiquetaTeste::Configurar(vazia, Roupa, 2);
    auto e = EtiquetaTeste::Produto(3);
    e->CodBarras = QStringLiteral("123");
    vazia.LstEtiquetas() << e;
    TReturnBoolean r;
    EXPECT_NO_THROW(vazia.Imprimir(r));
    // The layer itself refuses such data as well.
    TImpressoraEtiqueta etq;
    EXPECT_THROW(etq.ImprimirBarras(orNormal, barEAN13, 2, 2, 0, 0, QStringLiteral("12345"), 5), Exception);
}

TEST_F(ImprimeEtiquetaTest, StartSettingsAndTheLayerProperties)
{
    TEtiquetaGravadora imp;
    EXPECT_EQ(etqMilimetros, imp.ETQ().Unidade());
    EXPECT_TRUE(imp.ETQ().LimparMemoria());
    EXPECT_EQ(-1, imp.ETQ().Velocidade());
    EXPECT_EQ(Nenhuma, imp.ConfigEtq().Tipo);
    EXPECT_EQ(1, imp.ConfigEtq().QtdeCol);
    EXPECT_FALSE(imp.ConfigEtq().Inverter);
    imp.SetDPI(dpi600);
    imp.SetBackFeed(bfOff);
    imp.SetTemperatura(15);
    imp.SetPorta(QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(dpi600, imp.ETQ().DPI());
    EXPECT_EQ(bfOff, imp.ETQ().BackFeed());
    EXPECT_EQ(15, imp.ETQ().Temperatura());
    EXPECT_EQ(QStringLiteral("/dev/usb/lp0"), imp.ETQ().Porta);
    TEtiqueta e;
    EXPECT_EQ(0, e.ID);
    EXPECT_EQ(1, e.Qtde);
    EXPECT_EQ(Currency(), e.ValVenda);
    // A model without a language (none), or no port, is refused at activation.
    TImpressoraEtiqueta etq;
    etq.Porta = QStringLiteral("/dev/null");
    etq.SetModelo(etqNenhum);
    EXPECT_THROW(etq.Ativar(), Exception);
    etq.SetModelo(etqPpla);
    etq.Porta.clear();
    EXPECT_THROW(etq.Ativar(), Exception);
}

TEST_F(ImprimeEtiquetaTest, LayoutHelpers)
{
    struct Case
    {
        int de;
        int ate;
        const char *trecho;
    };
    const QString nome = QStringLiteral("ABCDEFGHIJ");
    const Case cases[] = {{1, 3, "ABC"}, {8, 12, "HIJ"}, {11, 20, ""}, {1, 10, "ABCDEFGHIJ"}, {5, 4, ""}};
    for (const Case &c : cases) {
        EXPECT_EQ(QString::fromLatin1(c.trecho), TImprimeEtiqueta::Trecho(nome, c.de, c.ate)) << c.de;
    }
    EXPECT_EQ(QStringLiteral("     R$ 12,50"),
              TImprimeEtiqueta::PrecoAlinhado(Currency::fromSql(QStringLiteral("12.5"))));
    EXPECT_EQ(QStringLiteral("R$ 1.234.567,89"),
              TImprimeEtiqueta::PrecoAlinhado(Currency::fromSql(QStringLiteral("1234567.891"))));
    TEtiquetaGravadora imp;
    imp.ConfigEtq().Empresa = QStringLiteral("LOJA");
    imp.ConfigEtq().Telefone = QString(40, QLatin1Char('9'));
    EXPECT_EQ(QLatin1Char(' ') + QString(40, QLatin1Char('9')), imp.LinhaEmpresa());
    imp.ConfigEtq().Empresa = QString(40, QLatin1Char('E'));
    imp.ConfigEtq().Telefone = QStringLiteral("12345678");
    EXPECT_EQ(QString(28, QLatin1Char('E')) + QStringLiteral(" 12345678"), imp.LinhaEmpresa());
}

TEST_F(ImprimeEtiquetaTest, TextsGoOutInCodePage850WithoutControls)
{
    EXPECT_EQ(QByteArray("SAB\xC7O \x87 \xA0 R$ 1,00"), EtqCodificar(QStringLiteral("SABÃO ç á R$\u00A01,00")));
    EXPECT_EQ(QStringLiteral("ABC\u00E9"), EtqSemControles(QStringLiteral("\x02"
                                                                          "A\rB\x1b"
                                                                          "C\x7f\u0085\u00E9")));
}

} // namespace Teste_uEtiqueta
