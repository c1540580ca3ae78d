#include "registries/URegrasProdutos.h"

#include "core/CodeHelpers.h"
#include "core/Exception.h"
#include "core/RegimeCRT.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UUnidadeTrabalho.h"
#include "finance/UFinanceiro.h"
#include "registries/Blo.Produtos.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

namespace {

TFalhaProduto URegrasProdutos_Falha(int passo, const char *mensagem, TAbaProduto aba, TCampoProduto campo)
{
    return TFalhaProduto{passo, QString::fromUtf8(mensagem), aba, campo};
}

QSqlQuery URegrasProdutos_Consulta(TConexao &conexao, const QString &sql, const QVariantList &valores)
{
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok = q.prepare(sql);
    for (const QVariant &v : valores) {
        q.addBindValue(v);
    }
    ok = ok && q.exec();
    if (!ok) {
        throw Exception(q.lastError().text());
    }
    return q;
}

int URegrasProdutos_Numero(const QString &codigo, bool *ok)
{
    return codigo.trimmed().toInt(ok);
}

bool URegrasProdutos_Entre(int v, int de, int ate)
{
    return v >= de && v <= ate;
}

// The exit ICMS codes whose goods carry a CEST (substitution and the codes that may carry it).
bool URegrasProdutos_CodigoComCest(const QString &codigo)
{
    static const QStringList codigos{QStringLiteral("10"),  QStringLiteral("30"),  QStringLiteral("60"),
                                     QStringLiteral("70"),  QStringLiteral("90"),  QStringLiteral("201"),
                                     QStringLiteral("202"), QStringLiteral("203"), QStringLiteral("500"),
                                     QStringLiteral("900")};
    return codigos.contains(codigo);
}

// The CEST rows in all, and those of the product's NCM.
void URegrasProdutos_ContarCest(TConexao &conexao, const QString &ncm, int &total, int &doNcm)
{
    const QStringList prefixos = PrefixosNcm(ncm);
    QStringList marcas;
    QVariantList valores;
    for (const QString &p : prefixos) {
        marcas << QStringLiteral("?");
        valores << p;
    }
    QSqlQuery q = URegrasProdutos_Consulta(conexao,
                                           QStringLiteral("SELECT COUNT(*), COALESCE(SUM(codNcm IN (%1)), 0) FROM cest")
                                               .arg(marcas.join(QLatin1Char(','))),
                                           valores);
    total = 0;
    doNcm = 0;
    if (q.next()) {
        total = q.value(0).toInt();
        doNcm = q.value(1).toInt();
    }
}

} // namespace

std::optional<TFalhaProduto> ValidarRegrasProduto(const TProdutoValidacao &p, TConexao &conexao)
{
    const bool servico = p.Tipo == QLatin1String("S");
    if (p.TpManufatura == QLatin1String("P") && p.QtdeComposicao <= 0) {
        return URegrasProdutos_Falha(5, "Cadastre os Itens da Composição!", TAbaProduto::Composicao,
                                     TCampoProduto::AdicionarComposicao);
    }
    if (p.TpManufatura == QLatin1String("K") && p.QtdeComposicao <= 0) {
        return URegrasProdutos_Falha(5, "Cadastre os Itens do Kit!", TAbaProduto::Kit, TCampoProduto::AdicionarKit);
    }
    if (p.Nome.isEmpty()) {
        return URegrasProdutos_Falha(6, "Informe o nome do produto.", TAbaProduto::Geral, TCampoProduto::Nome);
    }
    if (CodigoBarrasDuplicado(conexao, p.CodBarras, p.IdProduto)) {
        return URegrasProdutos_Falha(7, "Código de barras já cadastrado.", TAbaProduto::Geral,
                                     TCampoProduto::CodBarras);
    }
    if (p.Grupo.isEmpty()) {
        return URegrasProdutos_Falha(8, "Selecione um Grupo de Produtos.", TAbaProduto::Geral, TCampoProduto::Grupo);
    }
    if (!servico && p.Ncm.isEmpty()) {
        return URegrasProdutos_Falha(9, "Selecione um NCM.", TAbaProduto::Geral, TCampoProduto::Ncm);
    }
    if (!servico && URegrasProdutos_CodigoComCest(p.CodigoIcmsSaida)) {
        int total = 0;
        int doNcm = 0;
        URegrasProdutos_ContarCest(conexao, p.Ncm, total, doNcm);
        if (total == 0) {
            return URegrasProdutos_Falha(10, "A tabela de CEST está vazia, contate o suporte técnico.",
                                         TAbaProduto::Geral, TCampoProduto::Cest);
        }
        if (doNcm > 0 && p.Cest.isEmpty()) {
            return URegrasProdutos_Falha(10, "Informe o código CEST", TAbaProduto::Geral, TCampoProduto::Cest);
        }
    }
    const bool sped = CfgBool(conexao, Cfg::InfoGeral_ObrigadoSPEDA);
    if (sped && p.ValCompra <= Currency()) {
        return URegrasProdutos_Falha(11, "O valor de compra deve ser MAIOR que zero.", TAbaProduto::Geral,
                                     TCampoProduto::ValCompra);
    }
    if (p.ValVenda <= Currency()) {
        return URegrasProdutos_Falha(12, "O valor de venda deve ser MAIOR que zero.", TAbaProduto::Geral,
                                     TCampoProduto::ValVenda);
    }
    if (p.ValVenda < p.ValAquisicao) {
        return URegrasProdutos_Falha(13, "O valor de venda deve ser MAIOR que o valor da aquisição.",
                                     TAbaProduto::Geral, TCampoProduto::ValVenda);
    }
    if (p.Un.isEmpty()) {
        return URegrasProdutos_Falha(14, "Selecione uma unidade.", TAbaProduto::Geral, TCampoProduto::Un);
    }
    if (!servico && (CfgBool(conexao, Cfg::NFCe_ativado) || p.SatConfigurado) && p.CodCfop.isEmpty()) {
        return URegrasProdutos_Falha(15, "Informe o CFOP para NFC-e/CF-e", TAbaProduto::ImpSaida, TCampoProduto::Cfop);
    }
    // The consumer note carries the ICMS code of every good it sells (group ICMS of the NF-e and
    // NFC-e layout 4.00): with no code preset any more, the save asks for it whatever the SPED says.
    if (!servico && !sped && p.CstICMS.isEmpty()) {
        return URegrasProdutos_Falha(17, "Informe o CST do ICMS de venda.", TAbaProduto::ImpSaida,
                                     TCampoProduto::CstICMS);
    }
    if (servico || !sped) {
        return std::nullopt;
    }
    struct Exigido
    {
        const QString &valor;
        const char *mensagem;
        TAbaProduto aba;
        TCampoProduto campo;
    };
    const Exigido exigidos[] = {
        {p.CstICMSEnt, "Informe o CST do ICMS de entrada.", TAbaProduto::ImpEntrada, TCampoProduto::CstICMSEnt},
        {p.CstPISEnt, "Informe o CST do PIS de entrada.", TAbaProduto::ImpEntrada, TCampoProduto::CstPISEnt},
        {p.CstCOFINSEnt, "Informe o CST do COFINS de entrada.", TAbaProduto::ImpEntrada, TCampoProduto::CstCOFINSEnt},
        {p.CstICMS, "Informe o CST do ICMS de venda.", TAbaProduto::ImpSaida, TCampoProduto::CstICMS},
        {p.CstPIS, "Informe o CST do PIS de venda.", TAbaProduto::ImpSaida, TCampoProduto::CstPIS},
        {p.CstCOFINS, "Informe o CST do COFINS de venda.", TAbaProduto::ImpSaida, TCampoProduto::CstCOFINS},
    };
    for (const Exigido &e : exigidos) {
        if (e.valor.isEmpty()) {
            return URegrasProdutos_Falha(17, e.mensagem, e.aba, e.campo);
        }
    }
    return std::nullopt;
}

bool CodigoBarrasDuplicado(TConexao &conexao, const QString &codBarras, qint64 idProduto)
{
    if (codBarras.isEmpty()) {
        return false;
    }
    QSqlQuery q = URegrasProdutos_Consulta(
        conexao, QStringLiteral("SELECT COUNT(*) FROM produtos WHERE codBarras = ? AND idProduto <> ?"),
        {codBarras, idProduto});
    return q.next() && q.value(0).toInt() > 0;
}

QStringList PrefixosNcm(const QString &ncm)
{
    QStringList prefixos{ncm};
    for (int n = 7; n >= 2; --n) {
        prefixos << ncm.left(n);
    }
    return prefixos;
}

std::optional<QString> CodigoBarrasInterno(qint64 idProduto)
{
    const QString id = QString::number(idProduto);
    if (idProduto < 0 || id.size() > 11) {
        return std::nullopt;
    }
    const QString doze = QLatin1Char('9') + id.rightJustified(11, QLatin1Char('0'));
    return doze + EAN13CheckDigit(doze);
}

Currency CustoComposicao(TConexao &conexao, qint64 idProduto)
{
    try {
        QSqlQuery q = URegrasProdutos_Consulta(conexao,
                                               QStringLiteral("SELECT COALESCE(SUM(c.qtde * p.valAquisicao), 0)"
                                                              " FROM composicao c"
                                                              " JOIN produtos p ON p.idProduto = c.idComponente"
                                                              " WHERE c.idComposto = ?"),
                                               {idProduto});
        bool ok = false;
        const Currency total = q.next() ? Currency::fromSql(q.value(0).toString(), &ok) : Currency();
        return ok ? total : Currency();
    } catch (const Exception &e) {
        throw Exception(QStringLiteral("Erro ao Calcular Composicao.\n") + e.message());
    }
}

// --- Tax codes ---------------------------------------------------------------------------------

QString CstIcmsArmazenado(int crt, const QString &origem, const QString &codigo)
{
    const QString c = codigo.trimmed();
    if (c.isEmpty()) {
        return QString();
    }
    if (!RegimeCRT::UsaCST(crt)) {
        return c;
    }
    // Only a two-digit CST of the table is composed: a CSOSN never reaches the row under CRT 2 or
    // 3, where the authority refuses it. An origin not yet chosen is the list's default, 0.
    const QString cst = c.size() <= 2 ? c.rightJustified(2, QLatin1Char('0')) : QString();
    const QString o = origem.trimmed().isEmpty() ? QStringLiteral("0") : origem.trimmed().left(1);
    if (!RegimeCRT::CSTValido(cst) || !RegimeCRT::OrigemValida(o)) {
        return QString();
    }
    return o + cst;
}

QString CstIcmsExibido(int crt, const QString &armazenado, const QString &origem)
{
    const QString v = armazenado.trimmed();
    if (!RegimeCRT::UsaCST(crt)) {
        return v;
    }
    if (CstIcmsDeOutroRegime(crt, v, origem)) {
        return QString();
    }
    // A bare CST (as a rule keeps it) is shown as it is.
    return v.size() == 3 ? v.mid(1, 2) : v;
}

bool CstIcmsDeOutroRegime(int crt, const QString &armazenado, const QString &origem)
{
    return RegimeCRT::CSOSNForaDoRegime(crt, armazenado, origem);
}

QString CstIcmsDaRegra(int crt, const QString &armazenado)
{
    const QString v = armazenado.trimmed();
    if (!RegimeCRT::UsaCST(crt) || v.size() != 3 || !RegimeCRT::OrigemValida(v.left(1))) {
        return v;
    }
    return RegimeCRT::CSOSNValido(v) ? v : v.mid(1, 2);
}

TCamposIcms CamposIcms(const QString &codigo, const QString &direcao)
{
    TCamposIcms c;
    bool ok = false;
    const int n = URegrasProdutos_Numero(codigo, &ok);
    if (!ok) {
        return c;
    }
    c.IcmsSN = n == 101 || n == 201 || n == 900;
    c.Reducao = CSTUsesField(n, 0, direcao, false);
    c.Icms = CSTUsesField(n, 2, direcao, false);
    c.ReducaoST = CSTUsesField(n, 4, direcao, false);
    c.AgregadoST = CSTUsesField(n, 5, direcao, false);
    c.IcmsST = CSTUsesField(n, 7, direcao, false);
    return c;
}

bool IpiUsaAliquota(const QString &codigo, const QString &direcao)
{
    bool ok = false;
    const int n = URegrasProdutos_Numero(codigo, &ok);
    return ok && CSTUsesField(n, 19, direcao, false);
}

bool PisCofinsUsaAliquota(const QString &codigo)
{
    bool ok = false;
    const int n = URegrasProdutos_Numero(codigo, &ok);
    return ok && (n == 1 || n == 2 || URegrasProdutos_Entre(n, 49, 56) || URegrasProdutos_Entre(n, 60, 67) ||
                  URegrasProdutos_Entre(n, 70, 75) || n == 98 || n == 99);
}

bool PisCofinsUsaNatureza(const QString &codigo)
{
    bool ok = false;
    const int n = URegrasProdutos_Numero(codigo, &ok);
    return ok && URegrasProdutos_Entre(n, 2, 9);
}

// --- Sale price --------------------------------------------------------------------------------

namespace {

Currency URegrasProdutos_4(Currency v)
{
    return v.rounded(4);
}

void URegrasProdutos_Carregar(TCalculaPrecoVenda &c, const TPrecoProduto &p, TResultadoPreco &r)
{
    r.PImpVenda = p.ObterImpVenda ? p.PSN + p.PICMS + p.PIPI + p.PCOFINS + p.PPIS : p.PImpVenda;
    r.PImpCompra = p.ObterImpCompra ? p.PICMSEnt + p.PCOFINSEnt + p.PPISEnt : p.PImpCompra;
    c.SetPrecoCompra(URegrasProdutos_4(p.ValCompra));
    c.SetDescontoPer(URegrasProdutos_4(p.PDescontoComp));
    c.SetImpCompraPer(URegrasProdutos_4(r.PImpCompra));
    c.SetFretePer(URegrasProdutos_4(p.PFrete));
    c.SetSeguroPer(URegrasProdutos_4(p.PSeguro));
    c.SetOutrasDespPer(URegrasProdutos_4(p.POutrDesp));
    c.SetIPIPer(URegrasProdutos_4(p.PIPIEnt));
    c.SetImpVendaPer(URegrasProdutos_4(r.PImpVenda));
    c.SetCustoPer(URegrasProdutos_4(p.PCusto));
    c.SetComissaoPer(URegrasProdutos_4(p.PComissao));
    c.SetLucroPer(URegrasProdutos_4(p.PLucro));
}

void URegrasProdutos_Resultados(const TCalculaPrecoVenda &c, int decimais, TResultadoPreco &r)
{
    r.Calculado = true;
    r.Decimais = decimais;
    r.ValCompra = c.PrecoCompra();
    r.DescontoVal = c.DescontoVal();
    r.ImpCompraVal = c.ImpCompraVal();
    r.FreteVal = c.FreteVal();
    r.SeguroVal = c.SeguroVal();
    r.OutrasDespVal = c.OutrasDespVal();
    r.IPIVal = c.IPIVal();
    r.ValAquisicao = c.ValorAquisicao().rounded(decimais);
    r.CustoVal = c.CustoVal();
    r.LucroVal = c.LucroVal();
    r.ComissaoVal = c.ComissaoVal();
    r.ImpVendaVal = c.ImpVendaVal();
    r.ValVenda = c.PrecoVenda();
    r.LucroReal = c.PrecoVenda() - c.ImpVendaVal() - c.ValorAquisicao() - c.CustoVal() - c.ComissaoVal();
    r.PLucro = c.LucroPer();
}

} // namespace

TResultadoPreco CalcularPrecoVenda(const TPrecoProduto &p)
{
    TResultadoPreco r;
    TCalculaPrecoVenda c;
    URegrasProdutos_Carregar(c, p, r);
    c.CalculoEspecial();
    if (!c.Calculado()) {
        r.Mensagem = MsgPercentuaisVenda;
        return r;
    }
    URegrasProdutos_Resultados(c, 3, r);
    return r;
}

TResultadoPreco CalcularLucroPeloPreco(const TPrecoProduto &p)
{
    TResultadoPreco r;
    TCalculaPrecoVenda c;
    URegrasProdutos_Carregar(c, p, r);
    c.SetPrecoVenda(URegrasProdutos_4(p.ValVenda));
    c.CalculoInverso();
    if (!c.Calculado()) {
        r.Mensagem = MsgSemAquisicao;
        return r;
    }
    if (c.LucroPer() < Currency()) {
        r.LucroNegativo = true;
        c.SetLucroPer(URegrasProdutos_4(p.PLucro));
        c.CalculoEspecial();
        if (!c.Calculado()) {
            r.Mensagem = MsgPercentuaisVenda;
            return r;
        }
    }
    URegrasProdutos_Resultados(c, 2, r);
    return r;
}

// --- Copy --------------------------------------------------------------------------------------

TProdutoDuplicado DuplicarProduto(TConexao &conexao, qint64 idProduto, const QDate &hoje)
{
    TProdutoDuplicado r;
    Blo::Produtos::TProdutosBlo blo(&conexao);
    const TReturnObjLst<TProdutosDto> lidos = blo.SelectBy(QStringLiteral("produtos.idProduto"), idProduto);
    if (lidos.HasError) {
        r.Mensage = lidos.Mensage;
        return r;
    }
    TProdutosDto *copia = lidos.Value ? lidos.Value->First() : nullptr;
    if (!copia) {
        r.Mensage = QStringLiteral("Erro ao recuperar produto.");
        return r;
    }
    copia->CodBarras.SetIsNull();
    copia->DtCadastro.SetValue(hoje);
    copia->DtAtualizacao.SetValue(hoje);
    // A copy that fails halfway leaves nothing of itself behind (the unit's destructor).
    TUnidadeTrabalho unidade(conexao);
    blo.SetDto(copia);
    const TReturnBoolean gravado = blo.Insert();
    if (gravado.HasError) {
        r.Mensage = gravado.Mensage;
        return r;
    }
    r.IdProduto = copia->IdProduto.Value();
    // The columns the record object does not carry (brand, origins, the exam catalogue and a
    // missing product kind) are copied from the original row, so the copy keeps every column.
    try {
        URegrasProdutos_Consulta(conexao,
                                 QStringLiteral("UPDATE produtos d JOIN produtos s ON s.idProduto = ?"
                                                " SET d.idMarca = s.idMarca, d.origem = s.origem,"
                                                " d.origemEnt = s.origemEnt, d.tipoProd = s.tipoProd,"
                                                " d.idAnalisador = s.idAnalisador, d.tipoExame = s.tipoExame,"
                                                " d.laudar = s.laudar, d.rapido = s.rapido, d.valor = s.valor,"
                                                " d.textoPadrao = s.textoPadrao"
                                                " WHERE d.idProduto = ?"),
                                 {idProduto, r.IdProduto});
    } catch (const Exception &e) {
        r.Mensage = QStringLiteral("produtos: ") + e.message();
        return r;
    }
    unidade.Manter(); // the screen that asked for the copy commits it
    r.HasError = false;
    return r;
}
