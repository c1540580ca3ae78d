#include "fiscal/RegrasEditorNota.h"

#include "core/Currency.h"
#include "core/UConexao.h"
#include "core/UConfiguracoes.h"
#include "core/UDataSet.h"
#include "core/UUnidadeTrabalho.h"
#include "finance/UFinanceiro.h"
#include "fiscal/RegrasImpostosItem.h"
#include "fiscal/URegimeICMS.h"
#include "fiscal/uValidarChave.h"
#include "registries/Blo.Impostos.h"
#include "shell/UVariaveisGlobais.h"

#include <QDate>
#include <QSqlQuery>
#include <QVariantMap>

#include <QLatin1Char>
#include <QSet>
#include <QStringList>

namespace RegrasEditorNota {

QString DigitosCfop(const QString &uf, const QString &ufEmpresa)
{
    if (uf == QLatin1String("EX")) {
        return QStringLiteral("37");
    }
    if (uf.isEmpty() || uf == ufEmpresa) {
        return QStringLiteral("15");
    }
    return QStringLiteral("26");
}

QString ConferirCfop(const QString &tpNota, const QString &uf, const QString &ufEmpresa, const QString &codCfop)
{
    if (tpNota.toUpper() != QLatin1String("NFE")) {
        return {};
    }
    const QString primeiro = codCfop.left(1);
    const auto aceita = [&primeiro](const char *digitos) {
        return !primeiro.isEmpty() && QLatin1String(digitos).contains(primeiro);
    };
    if (uf == QLatin1String("EX")) {
        return aceita("37") ? QString() : QStringLiteral("CFOP inválido para operação no exterior.");
    }
    // A note without a state is taken as one of the company's state, as its CFOP list is.
    if (uf.isEmpty() || uf == ufEmpresa) {
        return aceita("15") ? QString() : QStringLiteral("CFOP inválido para operação dentro do estado.");
    }
    return aceita("26") ? QString() : QStringLiteral("CFOP inválido para operação fora do estado.");
}

QStringList ListaCfops(TConexao &conexao, qint64 idNatOp, const QString &uf, const QString &ufEmpresa)
{
    const QString digitos = DigitosCfop(uf, ufEmpresa);
    TDataSet q(&conexao);
    q.SetSQL(QStringList{
        QStringLiteral("SELECT codCFOP, descricao"),
        QStringLiteral("FROM cfops"),
        QStringLiteral("WHERE"),
        QStringLiteral("  idNatOp= :idNatOp"),
        QStringLiteral("AND SUBSTRING(codCFOP, 1, 1) IN (:d1, :d2)"),
        QStringLiteral("ORDER BY codCFOP"),
    });
    q.SetParam(QStringLiteral("idNatOp"), idNatOp);
    q.SetParam(QStringLiteral("d1"), digitos.mid(0, 1));
    q.SetParam(QStringLiteral("d2"), digitos.mid(1, 1));
    q.Open();
    QStringList itens;
    for (q.First(); !q.Eof(); q.Next()) {
        itens << QStringLiteral("[") + q.FieldByName(QStringLiteral("codCFOP"))->AsString() + QStringLiteral("]  ") +
                     q.FieldByName(QStringLiteral("descricao"))->AsString();
    }
    return itens;
}

int ProximoItem(TDataSet &itens)
{
    if (!itens.Active() || itens.IsEmpty()) {
        return 1;
    }
    const int atual = itens.RecNo();
    int maior = 0;
    for (itens.First(); !itens.Eof(); itens.Next()) {
        maior = qMax(maior, itens.FieldByName(QStringLiteral("idItem"))->AsInteger());
    }
    itens.SetRecNo(atual);
    return maior + 1;
}

TEstoqueItem EstoqueDoItem(TConexao &conexao, qint64 idMovimentacao, int idItem, qint64 idProduto)
{
    TEstoqueItem r;
    TDataSet q(&conexao);
    // The stock row is locked before the other items are summed: a second workstation saving an
    // item of the same product waits here until this save ends.
    q.SetSQL(QStringList{
        QStringLiteral("SELECT p.tpManufatura, pe.estoque"),
        QStringLiteral("FROM produtos AS p"),
        QStringLiteral("  LEFT JOIN produtos_estoque pe ON (pe.idProduto = p.idProduto)"),
        QStringLiteral("WHERE p.idProduto = :idProduto"),
        QStringLiteral("FOR UPDATE"),
    });
    q.SetParam(QStringLiteral("idProduto"), idProduto);
    q.Open();
    if (q.IsEmpty()) {
        return r;
    }
    r.Encontrado = true;
    r.TpManufatura = q.FieldByName(QStringLiteral("tpManufatura"))->AsString();
    r.Estoque = q.FieldByName(QStringLiteral("estoque"))->AsCurrency();
    TDataSet s(&conexao);
    s.SetSQL(QStringList{
        QStringLiteral("SELECT COALESCE(SUM(i.qtde), 0) AS qtde"),
        QStringLiteral("FROM itens AS i"),
        QStringLiteral("WHERE i.idProduto = :idProduto AND i.idMovimentacao = :idMovimentacao"),
        QStringLiteral("  AND i.idItem <> :idItem AND COALESCE(i.cancelado, 'N') <> 'S'"),
    });
    s.SetParam(QStringLiteral("idProduto"), idProduto);
    s.SetParam(QStringLiteral("idMovimentacao"), idMovimentacao);
    s.SetParam(QStringLiteral("idItem"), idItem);
    s.Open();
    r.Estoque = r.Estoque - s.FieldByName(QStringLiteral("qtde"))->AsCurrency();
    return r;
}

QString MensagemEstoque(const Currency &estoque, const Currency &qtde)
{
    if (estoque >= qtde) {
        return {};
    }
    return QStringLiteral("Só existem ") + estoque.toFixed(3, QLatin1Char(',')) +
           QStringLiteral(" unidades disponíveis.");
}

namespace {

QStringList RegrasEditorNota_Pessoas(bool fornecedores, bool porId)
{
    QStringList l{
        QStringLiteral("SELECT p.idPessoa AS ID, p.tipo AS Tipo, p.razaoSocial AS `Razão Social`,"),
        QStringLiteral("  p.nomeFantasia AS `Nome Fantasia`, p.cpfCnpj AS `CPF / CNPJ`, p.rgIe AS `RG / IE`,"),
        QStringLiteral("  c.uf AS UF, c.cidade AS Cidade, p.codCidade AS `Cod. Cidade`, p.bairro AS Bairro,"),
        QStringLiteral("  p.logradouro AS Logradouro, p.numero AS `Número`, p.complemento AS Complemento,"),
        QStringLiteral("  p.cep AS cep, p.tel AS Telefone, p.email AS `e-mail`, p.codPais"),
        QStringLiteral("FROM pessoas p"),
        QStringLiteral("LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        fornecedores ? QStringLiteral("WHERE p.tpFornecedor = 'S'") : QStringLiteral("WHERE p.tpCliente = 'S'"),
    };
    if (porId) {
        l << QStringLiteral("  AND p.idPessoa = :id");
    } else {
        l << QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.tipo LIKE '%%' OR p.razaoSocial LIKE '%%'")
          << QStringLiteral("    OR p.nomeFantasia LIKE '%%' OR p.cpfCnpj LIKE '%%' OR p.rgIe LIKE '%%'")
          << QStringLiteral(
                 "    OR c.uf LIKE '%%' OR c.cidade LIKE '%%' OR p.codCidade LIKE '%%' OR p.bairro LIKE '%%'")
          << QStringLiteral("    OR p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.complemento LIKE '%%'")
          << QStringLiteral("    OR p.cep LIKE '%%' OR p.tel LIKE '%%' OR p.email LIKE '%%')");
    }
    l << QStringLiteral("ORDER BY p.razaoSocial");
    return l;
}

QStringList RegrasEditorNota_Transportadores(bool porId)
{
    QStringList l{
        QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS `Razão Social`, p.cpfCnpj AS `CPF / CNPJ`,"),
        QStringLiteral("  p.rgIe AS `RG / IE`, c.uf AS UF, c.cidade AS Cidade, p.bairro AS Bairro,"),
        QStringLiteral("  p.logradouro AS Logradouro, p.numero AS `Número`, p.placaVeiculo AS Placa,"),
        QStringLiteral("  p.ufVeiculo AS `UF Veic.`, p.rntc AS RNTC"),
        QStringLiteral("FROM pessoas p"),
        QStringLiteral("LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("WHERE p.tpTransportador = 'S'"),
    };
    if (porId) {
        l << QStringLiteral("  AND p.idPessoa = :id");
    } else {
        l << QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.cpfCnpj LIKE '%%'")
          << QStringLiteral("    OR p.rgIe LIKE '%%' OR c.uf LIKE '%%' OR c.cidade LIKE '%%' OR p.bairro LIKE '%%'")
          << QStringLiteral("    OR p.logradouro LIKE '%%' OR p.numero LIKE '%%' OR p.placaVeiculo LIKE '%%'")
          << QStringLiteral("    OR p.ufVeiculo LIKE '%%' OR p.rntc LIKE '%%')");
    }
    l << QStringLiteral("ORDER BY p.razaoSocial");
    return l;
}

} // namespace

QStringList SqlPessoas(bool fornecedores)
{
    return RegrasEditorNota_Pessoas(fornecedores, false);
}

QStringList SqlPessoaPorId(bool fornecedores)
{
    return RegrasEditorNota_Pessoas(fornecedores, true);
}

bool CfopDeDevolucao(const QString &codCfop)
{
    static const QSet<QString> devolucoes = [] {
        QSet<QString> r;
        const char *const codigos[] = {
            "1201", "1202", "1203", "1204", "1208", "1209", "1410", "1411", "1503", "1504", "1505", "1506", "1553",
            "1660", "1661", "1662", "1918", "1919", "2201", "2202", "2203", "2204", "2208", "2209", "2410", "2411",
            "2503", "2504", "2505", "2506", "2553", "2660", "2661", "2662", "2918", "2919", "3201", "3202", "3211",
            "3503", "3553", "5201", "5202", "5208", "5209", "5210", "5410", "5411", "5412", "5413", "5503", "5553",
            "5555", "5556", "5660", "5661", "5662", "5918", "5919", "5921", "6201", "6202", "6208", "6209", "6210",
            "6410", "6411", "6412", "6413", "6503", "6553", "6555", "6556", "6660", "6661", "6662", "6918", "6919",
            "6921", "7201", "7202", "7210", "7211", "7553", "7556", "7930"};
        for (const char *c : codigos) {
            r.insert(QLatin1String(c));
        }
        return r;
    }();
    return devolucoes.contains(codCfop.trimmed());
}

bool NotaDeDevolucao(TConexao &conexao, int finNFe, qint64 idNatOp)
{
    if (finNFe == 4) {
        return true;
    }
    if (idNatOp <= 0) {
        return false;
    }
    TDataSet q(&conexao);
    q.SetSQL(QStringList{QStringLiteral("SELECT codCfop FROM cfops WHERE idNatOp = :idNatOp")});
    q.SetParam(QStringLiteral("idNatOp"), idNatOp);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        if (CfopDeDevolucao(q.FieldByName(QStringLiteral("codCfop"))->AsString())) {
            return true;
        }
    }
    return false;
}

QStringList SqlTransportadores()
{
    return RegrasEditorNota_Transportadores(false);
}

QStringList SqlTransportadorPorId()
{
    return RegrasEditorNota_Transportadores(true);
}

QStringList SqlCidades()
{
    return {
        QStringLiteral("SELECT uf AS UF, cidade AS Cidade, codCidade AS `Cod. Cidade`"),
        QStringLiteral("FROM cidades"),
        QStringLiteral("WHERE (uf LIKE '%%' OR cidade LIKE '%%' OR codCidade LIKE '%%')"),
        QStringLiteral("ORDER BY uf, cidade"),
    };
}

QStringList SqlAidfs()
{
    return {
        QStringLiteral("SELECT idAidf AS `Id. AIDF`, especie AS `Espécie`, serie AS `Série`, aidf AS AIDF"),
        QStringLiteral("FROM aidfs"),
        QStringLiteral("WHERE (idAidf LIKE '%%' OR especie LIKE '%%' OR serie LIKE '%%')"),
        QStringLiteral("ORDER BY especie, serie, aidf"),
    };
}

QStringList SqlBuscaItens()
{
    return {
        QStringLiteral("SELECT i.idItem AS Item, i.idProduto AS `ID Produto`, p.nome AS Nome, p.ncm AS NCM,"),
        QStringLiteral("  i.codCfop AS CFOP, i.qtde AS `Qtde.`, i.valUn AS `Val. Un`, i.valDesconto AS `V. Desconto`,"),
        QStringLiteral("  i.subTotal AS SubTotal, i.valFrete AS `V. Frete`, i.valSeguro AS `V. Seguro`,"),
        QStringLiteral("  i.valOutrasDespesas AS `V. Outros`, i.cstICMS AS `CST ICMS`, i.cstPIS AS `CST PIS`,"),
        QStringLiteral("  i.cstCOFINS AS `CST COFINS`, i.pIPI AS `P. IPI`, i.cancelado AS Cancelado"),
        QStringLiteral("FROM itens i"),
        QStringLiteral("LEFT JOIN produtos p ON p.idProduto = i.idProduto"),
        QStringLiteral("WHERE i.idMovimentacao = :idMovimentacao"),
        QStringLiteral("  AND (i.idItem LIKE '%%' OR i.idProduto LIKE '%%' OR p.nome LIKE '%%' OR p.ncm LIKE '%%'"),
        QStringLiteral(
            "    OR i.codCfop LIKE '%%' OR i.qtde LIKE '%%' OR i.valUn LIKE '%%' OR i.valDesconto LIKE '%%'"),
        QStringLiteral("    OR i.subTotal LIKE '%%' OR i.valFrete LIKE '%%' OR i.valSeguro LIKE '%%'"),
        QStringLiteral("    OR i.valOutrasDespesas LIKE '%%' OR i.cstICMS LIKE '%%' OR i.cstPIS LIKE '%%'"),
        QStringLiteral("    OR i.cstCOFINS LIKE '%%' OR i.pIPI LIKE '%%' OR i.cancelado LIKE '%%')"),
        QStringLiteral("ORDER BY i.idItem"),
    };
}

bool NumeroDigitado(const QString &texto, qint64 &numero)
{
    const QString t = texto.trimmed();
    if (t.isEmpty()) {
        return false;
    }
    for (const QChar ch : t) {
        if (!ch.isDigit()) {
            return false;
        }
    }
    bool ok = false;
    numero = t.toLongLong(&ok);
    return ok;
}

QString TpNotaDaEspecie(const QString &especie, const QString &atual)
{
    const QString e = especie.trimmed().toUpper();
    if (e == QLatin1String("NFCE")) {
        return QStringLiteral("NFCe");
    }
    if (e == QLatin1String("NFVC")) {
        return QStringLiteral("NVC");
    }
    if (e == QLatin1String("NF1")) {
        return QStringLiteral("NF1");
    }
    return atual;
}

TChaveRecebida ConferirChaveRecebida(TConexao &conexao, const QString &chave)
{
    TChaveRecebida r;
    TValidaChaveNFe v(chave);
    const TReturnBoolean res = v.GetResultado();
    if (res.HasError || !res.Value) {
        r.Mensagem = res.Mensage;
        return r;
    }
    r.Especie = v.Modelo() == QLatin1String("55")   ? QStringLiteral("NFe")
                : v.Modelo() == QLatin1String("65") ? QStringLiteral("NFCe")
                                                    : QString();
    TDataSet q(&conexao);
    q.SetSQL(QStringList{QStringLiteral("SELECT idAidf, especie, aidf FROM aidfs WHERE especie = :especie"),
                         QStringLiteral("ORDER BY idAidf")});
    q.SetParam(QStringLiteral("especie"), r.Especie);
    q.Open();
    if (q.IsEmpty()) {
        r.Erro = true;
        r.Mensagem = QStringLiteral("AIDF ") + r.Especie + QStringLiteral(" não cadastrada.");
        return r;
    }
    r.Valida = true;
    r.Cnpj = v.Cnpj();
    r.Especie = q.FieldByName(QStringLiteral("especie"))->AsString().toUpper();
    r.Aidf = q.FieldByName(QStringLiteral("aidf"))->AsString().toUpper();
    r.IdAidf = q.FieldByName(QStringLiteral("idAidf"))->AsInt64();
    r.Serie = QString::number(v.Serie().toInt()); // the key pads the series to three digits
    r.Numero = v.Numero();
    return r;
}

namespace {

// A cost of the item as a whole percentage of its subtotal: 7.4 % of discount gives 7.
Currency RegrasEditorNota_Percentual(const Currency &valor, const Currency &subTotal)
{
    if (subTotal <= Currency()) {
        return {};
    }
    return (valor / subTotal).rounded(2) * 100;
}

} // namespace

void AtualizarProdutosEntrada(TConexao &conexao, TDataSet &itens, bool recalcular, bool alterarCompra,
                              bool impCompraDoProduto)
{
    if ((!recalcular && !alterarCompra) || !itens.Active() || itens.IsEmpty()) {
        return;
    }
    const int atual = itens.RecNo();
    const auto c = [&itens](const char *nome) { return itens.FieldByName(QString::fromLatin1(nome))->AsCurrency(); };
    for (itens.First(); !itens.Eof(); itens.Next()) {
        if (c("qtde") <= Currency()) {
            continue; // a complement's value without quantity gives no unit price
        }
        const qint64 idProduto = itens.FieldByName(QStringLiteral("idProduto"))->AsInt64();
        TDataSet p(&conexao);
        p.SetSQL(QStringList{
            QStringLiteral("SELECT idProduto, dtCadastro, pImpCompra, pImpVenda, pCusto, pLucro, pComissao"),
            QStringLiteral("FROM produtos WHERE idProduto = :idProduto FOR UPDATE")});
        p.SetParam(QStringLiteral("idProduto"), idProduto);
        p.Open();
        if (p.IsEmpty()) {
            continue;
        }
        if (recalcular) {
            const Currency subTotal = c("subTotal");
            TCalculaPrecoVenda calc;
            calc.SetDescontoPer(RegrasEditorNota_Percentual(c("valDesconto"), subTotal));
            calc.SetFretePer(RegrasEditorNota_Percentual(c("valFrete"), subTotal));
            calc.SetSeguroPer(RegrasEditorNota_Percentual(c("valSeguro"), subTotal));
            calc.SetOutrasDespPer(RegrasEditorNota_Percentual(c("valOutrasDespesas"), subTotal));
            calc.SetPrecoCompra(c("valUn"));
            calc.SetImpCompraPer(impCompraDoProduto ? p.FieldByName(QStringLiteral("pImpCompra"))->AsCurrency()
                                                    : c("pPIS") + c("pCOFINS") + c("pICMS"));
            calc.SetIPIPer(c("pIPI"));
            calc.SetImpVendaPer(p.FieldByName(QStringLiteral("pImpVenda"))->AsCurrency());
            calc.SetCustoPer(p.FieldByName(QStringLiteral("pCusto"))->AsCurrency());
            calc.SetLucroPer(p.FieldByName(QStringLiteral("pLucro"))->AsCurrency());
            calc.SetComissaoPer(p.FieldByName(QStringLiteral("pComissao"))->AsCurrency());
            calc.CalculoEspecial();
            const QVariantMap v{
                {QStringLiteral("hoje"), QDate::currentDate()},
                {QStringLiteral("valCompra"), calc.PrecoCompra().toSql()},
                {QStringLiteral("pDescontoComp"), calc.DescontoPer().toSql()},
                {QStringLiteral("pImpCompra"), calc.ImpCompraPer().toSql()},
                {QStringLiteral("pFrete"), calc.FretePer().toSql()},
                {QStringLiteral("pSeguro"), calc.SeguroPer().toSql()},
                {QStringLiteral("pOutrDesp"), calc.OutrasDespPer().toSql()},
                {QStringLiteral("pIPIEnt"), calc.IPIPer().toSql()},
                {QStringLiteral("valAquisicao"), calc.ValorAquisicao().toSql()},
                {QStringLiteral("custo"), calc.CustoVal().toSql()},
                {QStringLiteral("valVenda"), calc.PrecoVenda().toSql()},
                {QStringLiteral("idProduto"), idProduto},
            };
            QSqlQuery u(conexao.Db());
            ExecNamedSQL(
                u,
                QStringLiteral("UPDATE produtos SET dtCadastro = COALESCE(dtCadastro, :hoje), "
                               "dtAtualizacao = :hoje, valCompra = :valCompra, pDescontoComp = :pDescontoComp, "
                               "pImpCompra = :pImpCompra, pFrete = :pFrete, pSeguro = :pSeguro, "
                               "pOutrDesp = :pOutrDesp, pIPIEnt = :pIPIEnt, valAquisicao = :valAquisicao, "
                               "custo = :custo, valVenda = :valVenda WHERE idProduto = :idProduto"),
                [&v](const QString &n) { return v.value(n); });
        }
        if (alterarCompra) {
            const QVariantMap v{{QStringLiteral("hoje"), QDate::currentDate()},
                                {QStringLiteral("valCompra"), c("valUn").toSql()},
                                {QStringLiteral("idProduto"), idProduto}};
            QSqlQuery u(conexao.Db());
            ExecNamedSQL(u,
                         QStringLiteral("UPDATE produtos SET dtAtualizacao = :hoje, valCompra = :valCompra "
                                        "WHERE idProduto = :idProduto"),
                         [&v](const QString &n) { return v.value(n); });
        }
    }
    itens.SetRecNo(atual);
}

QString DigitosNatureza(const QString &uf, const QString &ufEmpresa)
{
    if (uf == QLatin1String("EX")) {
        return QStringLiteral("37");
    }
    if (!uf.isEmpty() && uf == ufEmpresa) {
        return QStringLiteral("15");
    }
    return QStringLiteral("26");
}

QString CfopDaNatureza(TConexao &conexao, qint64 idNatOp, const QString &uf, const QString &ufEmpresa)
{
    const QString digitos = DigitosNatureza(uf, ufEmpresa);
    TDataSet q(&conexao);
    q.SetSQL(QStringList{
        QStringLiteral("SELECT codCfop FROM cfops"),
        QStringLiteral("WHERE idNatOp = :idNatOp AND SUBSTRING(codCfop, 1, 1) IN (:d1, :d2)"),
        QStringLiteral("ORDER BY codCfop"),
    });
    q.SetParam(QStringLiteral("idNatOp"), idNatOp);
    q.SetParam(QStringLiteral("d1"), digitos.mid(0, 1));
    q.SetParam(QStringLiteral("d2"), digitos.mid(1, 1));
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QStringLiteral("codCfop"))->AsString();
}

namespace {

// The one column of a nature, empty when there is none.
QString RegrasEditorNota_Natureza(TConexao &conexao, qint64 idNatOp, const char *coluna)
{
    TDataSet q(&conexao);
    q.SetSQL(QStringList{QStringLiteral("SELECT tipo, transferencia, alteraProduto, obs FROM nat_op"),
                         QStringLiteral("WHERE idNatOp = :idNatOp")});
    q.SetParam(QStringLiteral("idNatOp"), idNatOp);
    q.Open();
    return q.IsEmpty() ? QString() : q.FieldByName(QString::fromLatin1(coluna))->AsString();
}

void RegrasEditorNota_Editar(TDataSet &ds)
{
    if (ds.State() == TDataSetState::dsBrowse) {
        ds.Edit();
    }
}

// One item through the nature: its CFOP, its rule and its taxes, posted. The failure's message,
// empty when the item went through.
TTrocaNatureza RegrasEditorNota_Item(TDataSet &itens, const QString &cfop, const RegrasImpostosItem::TNota &nota,
                                     const TLerRegraCfop &lerRegra)
{
    TTrocaNatureza r;
    RegrasEditorNota_Editar(itens);
    TField *fCfop = itens.FieldByName(QStringLiteral("codCfop"));
    if (cfop.isEmpty()) {
        fCfop->Clear();
    } else {
        fCfop->SetValue(cfop);
    }
    const TReturnCustom<TImpostosDto> regra = lerRegra(*itens.Connection(), cfop);
    if (regra.HasError || !regra.Value) {
        if (regra.Mensage.contains(QStringLiteral("diverge de um"))) {
            itens.Post();
            return r;
        }
        r.Ok = false;
        r.Mensagem = regra.Mensage;
        return r;
    }
    const TImpostosDto &d = *regra.Value;
    const auto texto = [&itens](const char *c, const QString &v) {
        itens.FieldByName(QString::fromLatin1(c))->SetValue(v);
    };
    const auto taxa = [&itens](const char *c, const Currency &v) {
        itens.FieldByName(QString::fromLatin1(c))->SetAsCurrency(v);
    };
    // The rule keeps a bare CST ("00") or a CSOSN; the item stores it in its regime's form, under
    // CRT 3 behind the item's own origin ("100"). A code the regime has no entry for is not
    // stored: the pass stops on that item and says which.
    {
        TField *fCst = itens.FieldByName(QStringLiteral("cstICMS"));
        TField *fOrig = itens.FieldByName(QStringLiteral("orig"));
        const RegimeICMS::TCodigo atual = RegimeICMS::Ler(Empresa.CRT, fCst->AsString(), fOrig->AsString());
        const QString origem = atual.Valido ? QString::number(atual.Origem) : fOrig->AsString();
        const QString composto = RegimeICMS::Compor(Empresa.CRT, d.CstICMS.Value(), origem);
        if (composto.isEmpty()) {
            const RegimeICMS::TCodigo regra = RegimeICMS::Ler(Empresa.CRT, d.CstICMS.Value(), origem);
            r.Ok = false;
            r.Erro = true;
            r.Mensagem = RegimeICMS::Mensagem(itens.FieldByName(QStringLiteral("idItem"))->AsString(), regra) +
                         QStringLiteral(" (regra de impostos do CFOP %1)").arg(cfop);
            return r;
        }
        texto("cstICMS", composto);
    }
    taxa("pRedICMS", d.PRedICMS.Value());
    taxa("pICMS", d.PICMS.Value());
    taxa("pAgrICMSST", d.PAgrICMSST.Value());
    taxa("pRedICMSST", d.PRedICMSST.Value());
    taxa("pICMSST", d.PICMSST.Value());
    texto("cstPIS", d.CstPIS.Value());
    taxa("pPIS", d.PPIS.Value());
    texto("cstCOFINS", d.CstCOFINS.Value());
    taxa("pCOFINS", d.PCOFINS.Value());
    texto("cstIPI", d.CstIPI.Value());
    taxa("pIPI", d.PIPI.Value());
    const RegrasImpostosItem::TValores antes = RegrasImpostosItem::LerValores(itens);
    RegrasImpostosItem::TValores depois = antes;
    const QString erro = RegrasImpostosItem::Recalcular(depois, nota, {});
    if (!erro.isEmpty()) {
        r.Ok = false;
        r.Erro = true;
        r.Mensagem = erro;
        return r;
    }
    RegrasImpostosItem::GravarValores(itens, antes, depois);
    itens.Post();
    return r;
}

} // namespace

TTrocaNatureza TrocarNatureza(TDataSet &movimentacao, TDataSet &itens, qint64 idNatOp, const QString &ufEmpresa,
                              const TLerRegraCfop &lerRegra)
{
    TConexao &conexao = *itens.Connection();
    const TLerRegraCfop ler = lerRegra ? lerRegra : [](TConexao &c, const QString &cfop) {
        TImpostosBlo blo(&c);
        return blo.SelectByCfop(cfop);
    };
    const QString cfop =
        CfopDaNatureza(conexao, idNatOp, movimentacao.FieldByName(QStringLiteral("uf"))->AsString(), ufEmpresa);
    // Every tax of the rule is written, on entries and exits alike: the nature decides them all.
    RegrasImpostosItem::TNota nota;
    nota.Entrada = false;
    TField *modFrete = movimentacao.FieldByName(QStringLiteral("modFrete"));
    nota.ModFrete = modFrete->IsNull() ? 9 : modFrete->AsInteger();

    TTrocaNatureza r;
    if (!itens.Active()) {
        return r;
    }
    const TDataSet::TSnapshot antes = itens.Snapshot();
    TUnidadeTrabalho unidade(conexao);
    const auto voltar = [&] {
        if (itens.State() != TDataSetState::dsBrowse) {
            itens.Cancel();
        }
        unidade.Desfazer();
        itens.Restore(antes);
    };
    try {
        for (itens.First(); !itens.Eof(); itens.Next()) {
            r = RegrasEditorNota_Item(itens, cfop, nota, ler);
            if (!r.Ok) {
                voltar();
                return r;
            }
        }
        unidade.Confirmar();
    } catch (...) {
        voltar();
        throw;
    }
    itens.SetRecNo(antes.recNo + 1);
    RegrasEditorNota_Editar(movimentacao);
    if (TField *f = movimentacao.FindField(QStringLiteral("tipoNatOp"))) {
        f->SetValue(RegrasEditorNota_Natureza(conexao, idNatOp, "tipo"));
    }
    return r;
}

void AplicarNatureza(TDataSet &movimentacao, qint64 idNatOp)
{
    if (idNatOp <= 0) {
        return;
    }
    TConexao &conexao = *movimentacao.Connection();
    RegrasEditorNota_Editar(movimentacao);
    TField *id = movimentacao.FieldByName(QStringLiteral("idNatOp"));
    if (id->AsInt64() != idNatOp) {
        id->SetValue(idNatOp);
    }
    const QString altera = RegrasEditorNota_Natureza(conexao, idNatOp, "alteraProduto");
    if (TField *f = movimentacao.FindField(QStringLiteral("alteraProduto")); f && f->AsString() != altera) {
        f->SetValue(altera);
    }
    NaturezaTransferencia = NaturezaDeTransferencia(conexao, idNatOp);
}

bool NaturezaDeTransferencia(TConexao &conexao, qint64 idNatOp)
{
    return idNatOp > 0 && RegrasEditorNota_Natureza(conexao, idNatOp, "transferencia") == QLatin1String("S");
}

bool ProdutoTemTanques(TConexao &conexao, qint64 idProduto)
{
    QSqlQuery t(conexao.Db());
    t.setForwardOnly(true);
    ExecNamedSQL(t,
                 QStringLiteral("SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = DATABASE() AND "
                                "TABLE_NAME = 'tanques'"),
                 [](const QString &) { return QVariant(); });
    if (!t.next() || t.value(0).toInt() == 0) {
        return false;
    }
    QSqlQuery q(conexao.Db());
    q.setForwardOnly(true);
    ExecNamedSQL(q, QStringLiteral("SELECT COUNT(*) FROM tanques WHERE idProduto = :p"),
                 [idProduto](const QString &) { return QVariant(idProduto); });
    return q.next() && q.value(0).toInt() > 0;
}

QString AvisoSemTanque(const QStringList &itens)
{
    if (itens.isEmpty()) {
        return QString();
    }
    return QStringLiteral("A lista de tanques não é mantida: ") +
           (itens.size() == 1 ? QStringLiteral("item de combustível %1 gravado sem tanque.")
                              : QStringLiteral("itens de combustível %1 gravados sem tanque."))
               .arg(itens.join(QStringLiteral(", ")));
}

QString SubstituirMacros(const QString &texto, const QDate &hoje)
{
    QString t = texto;
    return t.replace(QStringLiteral("@dataAtual"), hoje.toString(QStringLiteral("dd/MM/yyyy")), Qt::CaseSensitive);
}

void InformacoesNatureza(TDataSet &movimentacao, qint64 idNatOp, int crt, const QDate &hoje)
{
    TConexao &conexao = *movimentacao.Connection();
    const QString padrao = crt == 1 ? QStringLiteral("EMPRESA OPTANTE PELO SIMPLES NACIONAL.\r\n"
                                                     "DOCUMENTO FISCAL NÃO GERA DIREITO A CRÉDITO FISCAL DE ICMS.")
                                    : QString();
    QString texto = GetConfig(QStringLiteral("InfoGeral"), QStringLiteral("infCplNFe"), padrao, conexao).toString();
    const QString obs = RegrasEditorNota_Natureza(conexao, idNatOp, "obs");
    if (!texto.trimmed().isEmpty()) {
        texto += QLatin1Char('\r');
    }
    if (!obs.isEmpty()) {
        texto += SubstituirMacros(obs, hoje);
    }
    RegrasEditorNota_Editar(movimentacao);
    movimentacao.FieldByName(QStringLiteral("infCpl"))->SetValue(texto);
    if (movimentacao.FieldByName(QStringLiteral("numNF"))->AsInt64() != 0) {
        return;
    }
    TDataSet a(&conexao);
    a.SetSQL(QStringList{QStringLiteral("SELECT idAIDF, especie, serie, AIDF FROM aidfs"),
                         QStringLiteral("WHERE especie = :especie AND COALESCE(ultimoNumero, 0) < numFinal"),
                         QStringLiteral("ORDER BY serie LIMIT 1")});
    a.SetParam(QStringLiteral("especie"), QStringLiteral("NFe"));
    a.Open();
    const bool achou = !a.IsEmpty();
    const auto texto2 = [&](const char *coluna) {
        return achou ? a.FieldByName(QString::fromLatin1(coluna))->AsString() : QString();
    };
    movimentacao.FieldByName(QStringLiteral("idAidf"))
        ->SetValue(achou ? a.FieldByName(QStringLiteral("idAIDF"))->AsInt64() : 0);
    movimentacao.FieldByName(QStringLiteral("especie"))->SetValue(texto2("especie"));
    movimentacao.FieldByName(QStringLiteral("serie"))->SetValue(texto2("serie"));
    movimentacao.FieldByName(QStringLiteral("aidf"))->SetValue(texto2("AIDF"));
}

} // namespace RegrasEditorNota
