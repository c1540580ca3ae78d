// The label printing window's own layouts as the printer receives them, read on the master side
// of a pseudo-terminal standing for the printer's device, with the settings of the run in the
// real settings table: every layout in ZPL II and EPL2, the conversions of the layout fields for
// each language, model 0 through the EPL2 branch, the clothing tags' columns and turned tags,
// the PPLA and PPLB cases of the layouts, texts that would open printer commands, and the
// choice of path by the stored model, and a network printer on its raw port.
#include "ConexaoTeste.h"
#include "ConfiguracoesTeste.h"
#include "EtiquetaTeste.h"
#include "core/Exception.h"
#include "core/UConfiguracoes.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/UEtiquetasJanela.h"

#include <QDate>
#include <QHostAddress>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <functional>
#include <map>

namespace Teste_UEtiquetasJanela {

using namespace EtiquetaTeste;

class EtiquetasJanelaTest : public ConexaoFixture
{
protected:
    void prepare() override { TestDb::EmptyConfigTable(); }
    void SetUp() override
    {
        ConexaoFixture::SetUp();
        Empresa.NomeFantasia = QStringLiteral("PET SHOP AMIGO FIEL DO BAIRRO");
        Empresa.Tel = QStringLiteral("(11) 5555-0101");
    }

    void Config(const char *chave, const QVariant &valor)
    {
        SetConfig(QStringLiteral("Etiqueta"), QString::fromLatin1(chave), valor, true, *conexao);
    }

    // Prints `itens` with the stored settings and `ajustes`; the command lines the printer got.
    QStringList Rodar(int modelo, int tipo, int colunas, const QList<TItemEtiqueta> &itens,
                      const std::map<const char *, QVariant> &ajustes = {})
    {
        Pty pty;
        Config("porta", pty.Caminho());
        Config("modelo", modelo);
        Config("tipo", tipo);
        Config("qtdeColunas", colunas);
        Config("inverter", false);
        for (const auto &[chave, valor] : ajustes) {
            Config(chave, valor);
        }
        TEtiquetasJanela janela(*conexao);
        const TReturnBoolean r = ImprimirEtiquetas(*conexao, janela, itens);
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        // Every run sends a job (at least its start): under load the reader may lag behind.
        QByteArray bytes = pty.Lidos();
        for (int i = 0; bytes.isEmpty() && i < 100; ++i) {
            bytes = pty.Lidos();
        }
        return modelo == 1 || modelo == 5 ? Linhas(bytes, '\r') : Linhas(bytes, '\n', '\r');
    }
};

namespace {

TItemEtiqueta Item(qint64 id = 42)
{
    TItemEtiqueta r;
    r.idProduto = id;
    r.codBarras = QStringLiteral("7891234567895");
    r.nome = QStringLiteral("RACAO PREMIUM CAES ADULTOS RACAS GRANDES SABOR CARNE 15KG XY");
    r.referencia = QStringLiteral("RP-1 REFERENCIA DO FORNECEDOR 12345 LINHA PREMIUM ADULTO");
    r.descricao = QStringLiteral("ALIMENTO COMPLETO");
    r.localizacao = QStringLiteral("CORREDOR 3");
    r.valVenda = Currency::fromSql(QStringLiteral("12.5"));
    return r;
}

} // namespace

// With the printing defaults (border 4, gap 3, width 30, height 20, margins 1) at 203 dpi: ZPL
// II takes the width 30 as 20 (positions in dots: 1 mm = 8 dots); EPL2 multiplies border,
// margins, width and gap by 10 and places in dots.
TEST_F(EtiquetasJanelaTest, EveryLayoutAsThePrinterReceivesIt)
{
    REQUIRE_TEST_DB();
    struct Case
    {
        const char *nome;
        int modelo;
        int tipo;
        int colunas;
        int etiquetas;
        bool inverter;
        std::function<void(TItemEtiqueta &)> ajuste;
        QStringList linhas;
    };
    const auto descricao100 = [](TItemEtiqueta &r) {
        r.descricao = QString(37, QLatin1Char('A')) + QString(37, QLatin1Char('B')) + QString(26, QLatin1Char('C'));
    };
    const Case cases[] = {
        {"ZPL II Simples in one column",
         3,
         Simples,
         1,
         1,
         false,
         {},
         {"~SD10", "^XA^IDR:*.*^FS^XZ", "^XA", "^MUD^LH0,0^CI0",
          "^FO40,8^A0N,50,40^FH_^FDRACAO PREMIUM CAES ADULTOS RAC^FS",
          "^FO40,40^A0N,30,20^FH_^FDRP-1 REFERENCIA DO FORNECEDOR 12345 LINHA PREMIUM ADULTO^FS",
          "^FO176,72^A0N,60,60^FH_^FD  R$ 12,50^FS", "^FO56,56^BY2,3,48^BEN,48,Y,N^FH_^FD789123456789^FS", "^PQ1",
          "^XZ", ""}},
        {"ZPL II Simples in two columns: column 2 at H + W",
         3,
         Simples,
         2,
         2,
         false,
         {},
         {"~SD10", "^XA^IDR:*.*^FS^XZ", "^XA", "^MUD^LH0,0^CI0", "^FO40,8^A0N,40,30^FH_^FDRACAO PREMIUM CAES ADULTO^FS",
          "^FO40,32^A0N,40,30^FH_^FDS RACAS GRANDES SABOR CAR^FS", "^FO40,56^A0N,40,30^FH_^FDR$ 12,50^FS",
          "^FO56,80^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS", "^FO200,8^A0N,40,30^FH_^FDRACAO PREMIUM CAES ADULTO^FS",
          "^FO200,32^A0N,40,30^FH_^FDS RACAS GRANDES SABOR CAR^FS", "^FO200,56^A0N,40,30^FH_^FDR$ 12,50^FS",
          "^FO216,80^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS", "^PQ1", "^XZ", ""}},
        {"ZPL II Simples in three columns: no gap, W = 20",
         3,
         Simples,
         3,
         3,
         false,
         {},
         {"~SD10", "^XA^IDR:*.*^FS^XZ", "^XA", "^MUD^LH0,0^CI0", "^FO40,8^A0N,40,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO40,32^A0N,40,25^FH_^FDDULTOS RACAS GRANDES^FS", "^FO40,56^A0N,40,25^FH_^FDR$ 12,50^FS",
          "^FO56,80^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS", "^FO200,8^A0N,40,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO200,32^A0N,40,25^FH_^FDDULTOS RACAS GRANDES^FS", "^FO200,56^A0N,40,25^FH_^FDR$ 12,50^FS",
          "^FO216,80^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS", "^FO360,8^A0N,40,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO360,32^A0N,40,25^FH_^FDDULTOS RACAS GRANDES^FS", "^FO360,56^A0N,40,25^FH_^FDR$ 12,50^FS",
          "^FO376,80^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS", "^PQ1", "^XZ", ""}},
        {"ZPL II Fabricacao Simples in one column: a description of 100 in 37, 37 and 26",
         3,
         FabricacaoSimples,
         1,
         1,
         false,
         descricao100,
         {"~SD10", "^XA^IDR:*.*^FS^XZ", "^XA", "^MUD^LH0,0^CI0",
          "^FO40,8^A0N,20,20^FH_^FDRACAO PREMIUM CAES ADULTOS RACAS GRAN^FS",
          "^FO40,24^A0N,20,20^FH_^FDDES SABOR CARNE 15KG XY^FS",
          "^FO40,40^A0N,20,20^FH_^FDAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA^FS",
          "^FO40,56^A0N,20,20^FH_^FDBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB^FS",
          "^FO40,72^A0N,20,20^FH_^FDCCCCCCCCCCCCCCCCCCCCCCCCCC^FS", "^FO40,88^A0N,20,20^FH_^FDCORREDOR 3^FS",
          "^FO40,104^A0N,20,20^FH_^FD42^FS", "^FO0,104^BY2,3,48^BEN,48,Y,N^FH_^FD789123456789^FS",
          "^FO40,152^A0N,20,20^FH_^FDPET SHOP AMIGO FIEL DO (11) 5555-0101^FS", "^PQ1", "^XZ", ""}},
        {"ZPL II Fabricacao Simples in three columns",
         3,
         FabricacaoSimples,
         3,
         2,
         false,
         {},
         {"~SD10", "^XA^IDR:*.*^FS^XZ", "^XA", "^MUD^LH0,0^CI0", "^FO40,8^A0N,20,20^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO40,24^A0N,20,20^FH_^FDRP-1 REFERENCIA DO F^FS", "^FO40,40^BY10,3,64^BEN,64,Y,N^FH_^FD789123456789^FS",
          "^FO200,8^A0N,20,20^FH_^FDRACAO PREMIUM CAES A^FS", "^FO200,24^A0N,20,20^FH_^FDRP-1 REFERENCIA DO F^FS",
          "^FO200,40^BY10,3,64^BEN,64,Y,N^FH_^FD789123456789^FS", "^PQ1", "^XZ", ""}},
        {"ZPL II Roupa in three columns at B + (c - 1)(E + W)",
         3,
         Roupa,
         3,
         2,
         false,
         {},
         {"~SD10",
          "^XA^IDR:*.*^FS^XZ",
          "^XA",
          "^MUD^LH0,0^CI0",
          "^FO32,64^A0N,30,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO32,88^A0N,30,25^FH_^FDDULTOS RACAS GRANDES^FS",
          "^FO32,112^A0N,30,25^FH_^FDRP-1 REFERENCIA DO F^FS",
          "^FO32,136^A0N,30,25^FH_^FDORNECEDOR 12345 LINH^FS",
          "^FO32,160^A0N,30,25^FH_^FDR$ 12,50^FS",
          "^FO48,184^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS",
          "^FO32,264^A0N,30,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO32,288^A0N,30,25^FH_^FDR$ 12,50^FS",
          "^FO48,312^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS",
          "^FO200,64^A0N,30,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO200,88^A0N,30,25^FH_^FDDULTOS RACAS GRANDES^FS",
          "^FO200,112^A0N,30,25^FH_^FDRP-1 REFERENCIA DO F^FS",
          "^FO200,136^A0N,30,25^FH_^FDORNECEDOR 12345 LINH^FS",
          "^FO200,160^A0N,30,25^FH_^FDR$ 12,50^FS",
          "^FO216,184^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS",
          "^FO200,264^A0N,30,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO200,288^A0N,30,25^FH_^FDR$ 12,50^FS",
          "^FO216,312^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS",
          "^PQ1",
          "^XZ",
          ""}},
        {"ZPL II Roupa turned",
         3,
         Roupa,
         3,
         1,
         true,
         {},
         {"~SD10", "^XA^IDR:*.*^FS^XZ", "^XA", "^MUD^LH0,0^CI0", "^FO32,32^BY2,3,40^BEI,40,Y,N^FH_^FD789123456789^FS",
          "^FO32,72^A0I,30,25^FH_^FDR$ 12,50^FS", "^FO32,88^A0I,30,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO32,168^BY2,3,40^BEI,40,Y,N^FH_^FD789123456789^FS", "^FO32,208^A0I,30,25^FH_^FDR$ 12,50^FS",
          "^FO32,232^A0I,30,25^FH_^FDORNECEDOR 12345 LINH^FS", "^FO32,256^A0I,30,25^FH_^FDRP-1 REFERENCIA DO F^FS",
          "^FO32,280^A0I,30,25^FH_^FDDULTOS RACAS GRANDES^FS", "^FO32,304^A0I,30,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^PQ1", "^XZ", ""}},
        {"ZPL II Fabricacao Roupa in three columns",
         3,
         FabricacaoRoupa,
         3,
         2,
         false,
         {},
         {"~SD10",
          "^XA^IDR:*.*^FS^XZ",
          "^XA",
          "^MUD^LH0,0^CI0",
          "^FO32,64^A0N,28,25^FH_^FDPET SHOP AMIGO FIEL ^FS",
          "^FO32,80^A0N,28,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO32,96^A0N,28,25^FH_^FDDULTOS RACAS GRANDES^FS",
          "^FO32,112^A0N,28,25^FH_^FDRP-1 REFERENCIA DO F^FS",
          "^FO32,128^A0N,28,25^FH_^FDORNECEDOR 12345 LINH^FS",
          "^FO32,144^A0N,28,25^FH_^FDA PREMIUM ADULTO^FS",
          "^FO48,160^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS",
          "^FO32,272^A0N,28,25^FH_^FDPET SHOP AMIGO FIEL ^FS",
          "^FO32,288^A0N,28,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO48,304^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS",
          "^FO200,64^A0N,28,25^FH_^FDPET SHOP AMIGO FIEL ^FS",
          "^FO200,80^A0N,28,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO200,96^A0N,28,25^FH_^FDDULTOS RACAS GRANDES^FS",
          "^FO200,112^A0N,28,25^FH_^FDRP-1 REFERENCIA DO F^FS",
          "^FO200,128^A0N,28,25^FH_^FDORNECEDOR 12345 LINH^FS",
          "^FO200,144^A0N,28,25^FH_^FDA PREMIUM ADULTO^FS",
          "^FO216,160^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS",
          "^FO200,272^A0N,28,25^FH_^FDPET SHOP AMIGO FIEL ^FS",
          "^FO200,288^A0N,28,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO216,304^BY2,3,40^BEN,40,Y,N^FH_^FD789123456789^FS",
          "^PQ1",
          "^XZ",
          ""}},
        {"ZPL II Fabricacao Roupa turned",
         3,
         FabricacaoRoupa,
         3,
         1,
         true,
         {},
         {"~SD10", "^XA^IDR:*.*^FS^XZ", "^XA", "^MUD^LH0,0^CI0", "^FO32,32^BY2,3,40^BEI,40,Y,N^FH_^FD789123456789^FS",
          "^FO32,72^A0I,30,25^FH_^FDRACAO PREMIUM CAES A^FS", "^FO32,88^A0I,30,25^FH_^FDPET SHOP AMIGO FIEL ^FS",
          "^FO32,168^BY2,3,40^BEI,40,Y,N^FH_^FD789123456789^FS", "^FO32,208^A0I,30,25^FH_^FDA PREMIUM ADULTO    ^FS",
          "^FO32,224^A0I,30,25^FH_^FDORNECEDOR 12345 LINH^FS", "^FO32,240^A0I,30,25^FH_^FDRP-1 REFERENCIA DO F^FS",
          "^FO32,256^A0I,30,25^FH_^FDDULTOS RACAS GRANDES^FS", "^FO32,272^A0I,30,25^FH_^FDRACAO PREMIUM CAES A^FS",
          "^FO32,288^A0I,30,25^FH_^FDPET SHOP AMIGO FIEL ^FS", "^PQ1", "^XZ", ""}},
        {"EPL2 Simples in one column",
         4,
         Simples,
         1,
         1,
         false,
         {},
         {"", "D10", "N", "A50,10,0,2,2,2,N,\"RACAO PREMIUM CAES ADULTOS RAC\"",
          "A50,45,0,3,2,1,N,\"RP-1 REFERENCIA DO FORNECEDOR 12345 LINHA PREMIUM ADULTO\"", "A350,95,0,3,3,2,N,\"R$\"",
          "A510,70,0,3,4,5,N,\"12,50\"", "B50,80,0,E30,2,2,90,B,\"789123456789\"", "P1", ""}},
        {"EPL2 Simples in two columns",
         4,
         Simples,
         2,
         2,
         false,
         {},
         {"", "D10", "N", "A50,10,0,2,1,2,N,\"RACAO PREMIUM CAES ADULTO\"",
          "A50,40,0,2,1,2,N,\"S RACAS GRANDES SABOR CAR\"", "B50,80,0,E30,2,2,80,B,\"789123456789\"",
          "A50,180,0,2,2,3,N,\"R$ 12,50\"", "A350,10,0,2,1,2,N,\"RACAO PREMIUM CAES ADULTO\"",
          "A350,40,0,2,1,2,N,\"S RACAS GRANDES SABOR CAR\"", "B350,80,0,E30,2,2,80,B,\"789123456789\"",
          "A350,180,0,2,2,3,N,\"R$ 12,50\"", "P1", ""}},
        {"EPL2 Simples in three columns: column 2 at H + W + I",
         4,
         Simples,
         3,
         2,
         false,
         {},
         {"", "D10", "N", "A50,10,0,2,1,2,N,\"RACAO PREMIUM CAES A\"", "A50,55,0,2,1,1,N,\"R$ 12,50\"",
          "B50,95,0,E30,2,2,80,B,\"789123456789\"", "A380,10,0,2,1,2,N,\"RACAO PREMIUM CAES A\"",
          "A380,55,0,2,1,1,N,\"R$ 12,50\"", "B380,95,0,E30,2,2,80,B,\"789123456789\"", "P1", ""}},
        {"EPL2 Fabricacao Simples in one column",
         4,
         FabricacaoSimples,
         1,
         1,
         false,
         {},
         {"", "D10", "N", "A50,10,0,2,1,2,N,\"RACAO PREMIUM CAES A\"", "A50,55,0,2,1,2,N,\"RP-1 REFERENCIA DO F\"",
          "B50,95,0,E30,2,2,80,B,\"789123456789\"", "P1", ""}},
        {"EPL2 Fabricacao Simples in three columns",
         4,
         FabricacaoSimples,
         3,
         2,
         false,
         {},
         {"", "D10", "N", "A50,10,0,2,1,2,N,\"RACAO PREMIUM CAES A\"", "A50,55,0,2,1,2,N,\"RP-1 REFERENCIA DO F\"",
          "B50,95,0,E30,2,2,80,B,\"789123456789\"", "A380,10,0,2,1,2,N,\"RACAO PREMIUM CAES A\"",
          "A380,55,0,2,1,2,N,\"RP-1 REFERENCIA DO F\"", "B380,95,0,E30,2,2,80,B,\"789123456789\"", "P1", ""}},
        {"EPL2 has no clothing tags: the row is fed empty", 4, Roupa, 3, 2, false, {}, {"", "D10", "N", "P1", ""}},
        {"model 0 in two columns feeds empty labels", 0, Simples, 2, 2, false, {}, {"", "D10", "N", "P1", ""}},
        {"model 0 in three columns prints through EPL2",
         0,
         Simples,
         3,
         2,
         false,
         {},
         {"", "D10", "N", "A50,10,0,2,1,2,N,\"RACAO PREMIUM CAES A\"", "A50,55,0,2,1,1,N,\"R$ 12,50\"",
          "B50,95,0,E30,2,2,80,B,\"789123456789\"", "A380,10,0,2,1,2,N,\"RACAO PREMIUM CAES A\"",
          "A380,55,0,2,1,1,N,\"R$ 12,50\"", "B380,95,0,E30,2,2,80,B,\"789123456789\"", "P1", ""}},
        {"PPLB Fabricacao Simples in one column: 37, 37 and 26",
         2,
         FabricacaoSimples,
         1,
         1,
         false,
         descricao100,
         {"", "D10", "N", "A40,8,0,2,1,1,N,\"RACAO PREMIUM CAES ADULTOS RACAS GRAN\"",
          "A40,32,0,2,1,1,N,\"DES SABOR CARNE 15KG XY\"", "A40,56,0,2,1,1,N,\"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA\"",
          "A40,80,0,2,1,1,N,\"BBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBBB\"",
          "A40,104,0,2,1,1,N,\"CCCCCCCCCCCCCCCCCCCCCCCCCC\"", "A40,128,0,2,1,1,N,\"CORREDOR 3\"",
          "A40,152,0,2,1,1,N,\"42\"", "B8,152,0,E30,2,2,64,B,\"789123456789\"",
          "A40,200,0,2,1,1,N,\"PET SHOP AMIGO FIEL DO (11) 5555-0101\"", "P1", ""}},
        {"PPLB clothing tags without inverter come out empty", 2, Roupa, 3, 1, false, {}, {"", "D10", "N", "P1", ""}},
        {"PPLB clothing tags turned by 180 degrees",
         2,
         Roupa,
         3,
         1,
         true,
         {},
         {"", "D10", "N", "A727,152,2,2,1,2,N,\"RACAO PREMIUM CAES A\"", "A727,120,2,2,1,2,N,\"DULTOS RACAS GRANDES\"",
          "A727,88,2,2,1,1,N,\"RP-1 REFERENCIA DO F\"", "A727,72,2,2,1,1,N,\"ORNECEDOR 12345 LINH\"",
          "A727,48,2,2,1,2,N,\"R$ 12,50\"", "B727,8,2,E30,2,2,64,B,\"789123456789\"",
          "A727,0,2,2,1,2,N,\"RACAO PREMIUM CAES A\"", "A727,0,2,2,1,2,N,\"R$ 12,50\"",
          "B727,0,2,E30,2,2,64,B,\"789123456789\"", "P1", ""}},
        {"PPLA clothing tags turned at Y",
         1,
         Roupa,
         3,
         1,
         true,
         {},
         {"<STX>Q", "<STX>m", "<STX>f600", "<STX>L", "D11", "H10", "321200000100910RACAO PREMIUM CAES A",
          "321200000400910DULTOS RACAS GRANDES", "321100000700910RP-1 REFERENCIA DO F",
          "321100001000910ORNECEDOR 12345 LINH", "321200001300910R$ 12,50", "3F2208002400910789123456789",
          "321200003700910RACAO PREMIUM CAES A", "321200004200910R$ 12,50", "3F2208005300910789123456789", "Q0001", "E",
          ""}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        QList<TItemEtiqueta> itens;
        for (int i = 0; i < c.etiquetas; ++i) {
            itens << Item(42 + i);
            if (c.ajuste) {
                c.ajuste(itens.last());
            }
        }
        const QStringList l = Rodar(c.modelo, c.tipo, c.colunas, itens, {{"inverter", c.inverter}});
        EXPECT_EQ(c.linhas, l);
    }
}

TEST_F(EtiquetasJanelaTest, TheCasesOfTheLayouts)
{
    REQUIRE_TEST_DB();
    // PPLA's one-column price label: the name printed as it is (a PPLA text runs to the end of
    // its line, so quotes around it would be printed), an apostrophe of the name kept single.
    TItemEtiqueta obrien = Item();
    obrien.nome = QStringLiteral("O'BRIEN");
    QStringList l = Rodar(1, Simples, 1, {obrien});
    EXPECT_TRUE(l.contains(QStringLiteral("122200001900050O'BRIEN"))) << l.join(QLatin1Char('|')).toStdString();

    // PPLB's three-column price label loses the first point of the price; a second one stays.
    TItemEtiqueta mil = Item(1);
    mil.valVenda = Currency::fromSql(QStringLiteral("1234.5"));
    TItemEtiqueta milhao = Item(2);
    milhao.valVenda = Currency::fromSql(QStringLiteral("1234567.89"));
    l = Rodar(2, Simples, 3, {mil, milhao});
    EXPECT_TRUE(l.contains(QStringLiteral("A40,72,0,2,2,1,N,\"R$ 1234,50\"")))
        << l.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(l.contains(QStringLiteral("A280,72,0,2,2,1,N,\"R$ 1234.567,89\"")))
        << l.join(QLatin1Char('|')).toStdString();
}

// Product texts are data, never commands: in ZPL II "^", "~" and "_" go through the field's
// hexadecimal escape (and so do the bytes above ASCII); in EPL2 a quote and a backslash are
// escaped inside the quotes; control characters are dropped in both.
TEST_F(EtiquetasJanelaTest, TextsThatWouldOpenPrinterCommands)
{
    REQUIRE_TEST_DB();
    TItemEtiqueta r = Item();
    r.nome = QStringLiteral("A^XZ~JA_\"B\\\r\nÇ");
    QStringList l = Rodar(3, Simples, 3, {r});
    EXPECT_TRUE(l.contains(QStringLiteral("^FO40,8^A0N,40,25^FH_^FDA_5EXZ_7EJA_5F\"B\\_80^FS")))
        << l.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(1, l.count(QStringLiteral("^XZ")));
    l = Rodar(4, Simples, 3, {r});
    EXPECT_TRUE(l.contains(QStringLiteral("A50,10,0,2,1,2,N,\"A^XZ~JA_\\\"B\\\\\x80\"")))
        << l.join(QLatin1Char('|')).toStdString();
}

TEST_F(EtiquetasJanelaTest, WhatEndsARunBeforeAnythingIsSent)
{
    REQUIRE_TEST_DB();
    Pty pty;
    Config("porta", pty.Caminho());
    Config("qtdeColunas", 1);
    Config("tipo", Roupa);
    Config("UltimaAtualizacao", QDate(2020, 1, 1));
    struct Case
    {
        const char *nome;
        int modelo;
        QString codBarras;
        const char *mensagem; // raised
        bool resultado;       // reported in the result instead
    };
    const Case cases[] = {
        {"one-column clothing tags", 3, QStringLiteral("7891234567895"), "Não implementado", false},
        {"a barcode that is no EAN-13", 4, QStringLiteral("7891234567890"), "não é um EAN-13 válido", false},
        {"a model above 6", 7, QStringLiteral("7891234567895"), "Impressora de etiquetas não suportada", true},
        {"a negative model", -1, QStringLiteral("7891234567895"), "Impressora de etiquetas não suportada", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.nome);
        Config("modelo", c.modelo);
        TItemEtiqueta item = Item();
        item.codBarras = c.codBarras;
        TEtiquetasJanela janela(*conexao);
        QString mensagem;
        try {
            const TReturnBoolean r = ImprimirEtiquetas(*conexao, janela, {item});
            EXPECT_TRUE(r.HasError);
            mensagem = r.Mensage;
            EXPECT_TRUE(c.resultado);
        } catch (const Exception &e) {
            mensagem = e.message();
            EXPECT_FALSE(c.resultado);
        }
        EXPECT_TRUE(mensagem.contains(QString::fromUtf8(c.mensagem))) << mensagem.toStdString();
        EXPECT_TRUE(pty.Lidos().isEmpty());
        EXPECT_EQ(QVariant(QStringLiteral("01/01/2020")),
                  TestDb::StoredConfig(QStringLiteral("ETIQUETA"), QStringLiteral("ULTIMAATUALIZACAO")));
    }
}

// A run on the window's own printer stores its day; one through the fixed layouts does not.
TEST_F(EtiquetasJanelaTest, TheDayOfTheLastRun)
{
    REQUIRE_TEST_DB();
    for (const int modelo : {3, 6}) {
        Config("UltimaAtualizacao", QDate(2020, 1, 1));
        EXPECT_FALSE(Rodar(modelo, Simples, 3, {Item()}).isEmpty());
        EXPECT_EQ(modelo == 3 ? QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))
                              : QStringLiteral("01/01/2020"),
                  TestDb::StoredConfig(QStringLiteral("ETIQUETA"), QStringLiteral("ULTIMAATUALIZACAO")).toString());
    }
}

// A network label printer, typed as the receipt printer's ("tcp:host:porta"), gets the job on its
// raw port: a listener of the test on 127.0.0.1 stands for it. One that does not answer is told in
// a sentence, and the day of the last run stays.
TEST_F(EtiquetasJanelaTest, ANetworkPrinterGetsTheJobOnItsRawPort)
{
    REQUIRE_TEST_DB();
    QTcpServer impressora;
    ASSERT_TRUE(impressora.listen(QHostAddress::LocalHost));
    Config("modelo", 3);
    Config("tipo", Simples);
    Config("qtdeColunas", 3);
    Config("inverter", false);
    for (const QString &porta : {QStringLiteral("tcp:127.0.0.1:%1"), QStringLiteral("127.0.0.1:%1")}) {
        SCOPED_TRACE(porta.toStdString());
        Config("porta", porta.arg(impressora.serverPort()));
        TEtiquetasJanela janela(*conexao);
        const TReturnBoolean r = ImprimirEtiquetas(*conexao, janela, {Item()});
        EXPECT_FALSE(r.HasError) << r.Mensage.toStdString();
        ASSERT_TRUE(impressora.waitForNewConnection(5000));
        QTcpSocket *s = impressora.nextPendingConnection();
        ASSERT_NE(nullptr, s);
        QByteArray recebido = s->readAll();
        while (s->state() == QAbstractSocket::ConnectedState && s->waitForReadyRead(5000)) {
            recebido += s->readAll();
        }
        recebido += s->readAll();
        const QStringList l = Linhas(recebido, '\n', '\r');
        EXPECT_TRUE(l.contains(QStringLiteral("^XA"))) << recebido.toStdString();
        EXPECT_TRUE(l.contains(QStringLiteral("^FO40,8^A0N,40,25^FH_^FDRACAO PREMIUM CAES A^FS")))
            << recebido.toStdString();
        EXPECT_EQ(1, l.count(QStringLiteral("^XZ"))) << recebido.toStdString();
        delete s;
    }

    // Nobody listens there any more.
    const quint16 fechada = impressora.serverPort();
    impressora.close();
    Config("porta", QStringLiteral("tcp:127.0.0.1:%1").arg(fechada));
    Config("UltimaAtualizacao", QDate(2020, 1, 1));
    TEtiquetasJanela janela(*conexao);
    QString mensagem;
    try {
        ImprimirEtiquetas(*conexao, janela, {Item()});
    } catch (const Exception &e) {
        mensagem = e.message();
    }
    EXPECT_EQ(QStringLiteral("Não foi possível conectar à impressora de etiquetas em 127.0.0.1:%1. Verifique se ela "
                             "está ligada e na rede: nenhuma etiqueta foi impressa.")
                  .arg(fechada),
              mensagem);
    EXPECT_EQ(QVariant(QStringLiteral("01/01/2020")),
              TestDb::StoredConfig(QStringLiteral("ETIQUETA"), QStringLiteral("ULTIMAATUALIZACAO")));
}

} // namespace Teste_UEtiquetasJanela
