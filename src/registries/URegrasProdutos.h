// The rules of the product record that need no screen: the checks a product must pass before
// it is saved (in their order, with message, tab and the field to focus), the duplicate
// barcode test, the internal barcode, the composition cost, the ICMS code as the row stores it
// and as the lists show it, which tax rates a tax code unlocks, the sale-price build-up over
// the sale-price calculator, and the copy of a product.
#pragma once

#include "core/Currency.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <optional>

class TConexao;

// --- Checks before the save --------------------------------------------------------------------

// What the checks read of the row being saved (texts as the row holds them) and of the screen.
struct TProdutoValidacao
{
    qint64 IdProduto = 0; // 0 for a row not yet stored
    QString TpManufatura; // "P", "T" or "K" as chosen
    int QtdeComposicao = 0; // composition (or kit) rows of the product
    QString Nome;
    QString CodBarras;
    QString Grupo;
    QString Tipo; // the group's type: "S" a service, anything else goods
    QString Ncm;
    QString Cest;
    QString CodigoIcmsSaida; // the exit ICMS code chosen, without the origin digit
    Currency ValCompra;
    Currency ValVenda;
    Currency ValAquisicao;
    QString Un;
    bool SatConfigurado = false; // this workstation has a SAT device or MF-e integrator set up
    QString CodCfop;
    QString CstICMSEnt, CstPISEnt, CstCOFINSEnt, CstICMS, CstPIS, CstCOFINS;
};

// The tab a failed check shows and the control it focuses.
enum class TAbaProduto { Geral, Composicao, Kit, ImpEntrada, ImpSaida };
enum class TCampoProduto {
    AdicionarComposicao,
    AdicionarKit,
    Nome,
    CodBarras,
    Grupo, // the group lookup button
    Ncm,   // the NCM lookup button
    Cest,  // the CEST lookup button
    ValCompra,
    ValVenda,
    Un,
    Cfop, // the CFOP lookup button
    CstICMSEnt,
    CstPISEnt,
    CstCOFINSEnt,
    CstICMS,
    CstPIS,
    CstCOFINS,
};

struct TFalhaProduto
{
    int Passo = 0; // the step of the save's checks (5 to 17)
    QString Mensagem;
    TAbaProduto Aba = TAbaProduto::Geral;
    TCampoProduto Campo = TCampoProduto::Nome;
};

// The first check the row fails, or none. Reads the settings InfoGeral/ObrigadoSPEDA and
// NFCe/ativado and the barcodes and CEST table on the connection; raises on a database error.
std::optional<TFalhaProduto> ValidarRegrasProduto(const TProdutoValidacao &p, TConexao &conexao);

// Whether another product (a key other than idProduto; 0 compares with every row) has this
// main barcode; false for an empty one. Extra barcodes are not searched. Values are bound.
bool CodigoBarrasDuplicado(TConexao &conexao, const QString &codBarras, qint64 idProduto);

// The NCM and its leading parts of 7 down to 2 characters: a CEST row belongs to the product
// when its codNcm is one of them.
QStringList PrefixosNcm(const QString &ncm);

// "9", the id left-padded with zeros to 11 digits and the EAN-13 check digit; none for an id
// of more than 11 digits (the code would not be an EAN-13) or a negative one.
std::optional<QString> CodigoBarrasInterno(qint64 idProduto);

// Sum of quantity x the component's acquisition value over the product's composition rows.
// Raises "Erro ao Calcular Composicao." and a line break before the database's message.
Currency CustoComposicao(TConexao &conexao, qint64 idProduto);

// --- Tax codes ---------------------------------------------------------------------------------

// The ICMS column's text for a chosen code. Where the regime writes CSTs (CRT 2 and 3) the origin
// digit and the two-digit CST ("0" and "60" give "060"; an origin not chosen counts as 0), and
// nothing for a code that is no CST, so that no CSOSN is stored there; under CRT 1 and 4 the
// CSOSN alone. Empty for no code.
QString CstIcmsArmazenado(int crt, const QString &origem, const QString &codigo);
// The code the ICMS list shows for a stored value: under CRT 2 and 3 its characters 2 and 3 (a
// bare two-digit CST as it is), else the whole value. Under CRT 2 a CSOSN kept from before the
// regime wrote CSTs shows nothing (see CstIcmsDeOutroRegime); `origem` is the product's origin
// column for the same direction.
QString CstIcmsExibido(int crt, const QString &armazenado, const QString &origem = QString());
// Whether the stored value is a CSOSN the regime no longer takes (CRT 2: "102"; "500" beside an
// origin other than 5). The list then shows no code at all, not its default, so the user chooses
// the CST instead of finding another code chosen for them.
bool CstIcmsDeOutroRegime(int crt, const QString &armazenado, const QString &origem);
// The ICMS code of a tax rule by CFOP or NCM (table impostos), which stores the code alone: the
// two-digit CST under CRT 2 and 3, else the CSOSN. Under CRT 2 and 3 a rule written with the
// product's origin digit in front ("060") reads as its CST ("60"); a CSOSN of the other regime
// stays as stored, so the screens show it as not listed.
QString CstIcmsDaRegra(int crt, const QString &armazenado);

// Which ICMS rates a code unlocks (direction "E" or "S"), and whether the rate reads "% ICMS SN".
struct TCamposIcms
{
    bool Reducao = false, Icms = false, ReducaoST = false, AgregadoST = false, IcmsST = false;
    bool IcmsSN = false;
};
TCamposIcms CamposIcms(const QString &codigo, const QString &direcao);
// Whether an IPI code unlocks "% IPI".
bool IpiUsaAliquota(const QString &codigo, const QString &direcao);
// Whether a PIS or COFINS code unlocks its rate: 01, 02, 49 to 56, 60 to 67, 70 to 75, 98, 99.
bool PisCofinsUsaAliquota(const QString &codigo);
// Whether an exit PIS or COFINS code takes a nature of revenue: 02 to 09.
bool PisCofinsUsaNatureza(const QString &codigo);

// --- Sale price --------------------------------------------------------------------------------

// The price group's inputs as the row holds them.
struct TPrecoProduto
{
    Currency ValCompra, PDescontoComp, PImpCompra, PFrete, PSeguro, POutrDesp, PIPIEnt, PCusto, PLucro, PComissao,
        PImpVenda, ValVenda;
    // "Obter impostos de compra/venda apartir do cadastro": the two percentages follow the tax tabs.
    bool ObterImpCompra = false, ObterImpVenda = false;
    Currency PICMSEnt, PCOFINSEnt, PPISEnt; // entry rates
    Currency PSN, PICMS, PIPI, PCOFINS, PPIS; // exit rates
};

struct TResultadoPreco
{
    // False when the calculator could not compute (sale taxes and commission at 100 % or more,
    // or no acquisition value on the inverse calculation): nothing is to be written.
    bool Calculado = false;
    QString Mensagem;          // why it could not
    bool LucroNegativo = false; // inverse: the typed price left a negative profit, replaced by the forward one
    int Decimais = 3;          // of the shown values
    Currency PImpCompra, PImpVenda; // the percentages used (from the tax tabs when asked)
    Currency ValCompra, DescontoVal, ImpCompraVal, FreteVal, SeguroVal, OutrasDespVal, IPIVal, ValAquisicao, CustoVal,
        LucroVal, ComissaoVal, ImpVendaVal, ValVenda, LucroReal, PLucro;
};

inline const QString MsgLucroNegativo = QStringLiteral(
    "O valor de venda não pode ser menor que a soma do valor de Aquisição + Custo + Lucro + ImpVenda + Comissão.");
inline const QString MsgPercentuaisVenda =
    QStringLiteral("A soma dos percentuais de impostos de venda e comissão deve ser menor que 100%.");
inline const QString MsgSemAquisicao =
    QStringLiteral("O valor de aquisição deve ser maior que zero para calcular o lucro pelo valor de venda.");

// "Calcular": the sale price from the purchase value and the percentages (3 decimals).
TResultadoPreco CalcularPrecoVenda(const TPrecoProduto &p);
// Leaving "Val. Venda": the profit percentage from the typed sale price (2 decimals); a
// negative profit gives the forward price from the stored profit percentage.
TResultadoPreco CalcularLucroPeloPreco(const TPrecoProduto &p);

// --- Copy --------------------------------------------------------------------------------------

struct TProdutoDuplicado
{
    bool HasError = true;
    QString Mensage;
    qint64 IdProduto = 0; // the copy's key
};
// Reads the product through the product table access and inserts a copy under a new key, with
// an empty barcode and `hoje` as both dates; composition, prices, extra barcodes and picture
// are not copied. Nothing is committed.
TProdutoDuplicado DuplicarProduto(TConexao &conexao, qint64 idProduto, const QDate &hoje);
