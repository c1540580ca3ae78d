#include "sales/TrocaPontos.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"
#include "database/UDM1.h"
#include "registries/CalcularImpostos.h"
#include "registries/uDtoPessoa.h"
#include "sales/Blo.Pontuacao.h"
#include "shell/UVariaveisGlobais.h"
#include "stock/UMovimentoEstoque.h"

#include <QDateTime>
#include <QLocale>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>
#include <exception>

namespace {

// The customer's name and address go on the movement whole (its columns are as wide as the
// person's); a text its column cannot hold stops the exchange, naming the column.
void TrocaPontos_Texto(TDataSet &ds, const char *campo, const QString &valor)
{
    SetTextoInteiro(*ds.FieldByName(QLatin1String(campo)), valor, QStringLiteral("Troca de pontos"));
}

void TrocaPontos_Valor(TDataSet &ds, const char *campo, const Currency &valor)
{
    ds.FieldByName(QLatin1String(campo))->SetAsCurrency(valor);
}

// The shared datasets as the exchange leaves them whatever happens: the movement dataset
// without its filter (and closed), the item dataset closed.
class TrocaPontos_Devolver
{
public:
    TrocaPontos_Devolver(TDataSet &mov, TDataSet &itens) : m_mov(mov), m_itens(itens) {}
    ~TrocaPontos_Devolver()
    {
        try {
            SQLRemoveWhere(m_mov, false);
        } catch (...) {
            // The dataset was closed first: nothing of it is left to undo.
        }
        m_itens.Close();
    }

private:
    TDataSet &m_mov;
    TDataSet &m_itens;
};

} // namespace

qint32 QuantidadeTrocaPontos(const QString &texto, bool *ok)
{
    QString t = texto.trimmed();
    if (t.size() > DigitosQuantidadeTrocaPontos) {
        t = t.left(DigitosQuantidadeTrocaPontos);
    }
    bool convertido = false;
    const qint32 q = t.toInt(&convertido);
    if (ok) {
        *ok = convertido;
    }
    return convertido ? q : 0;
}

qint64 TotalTrocaPontos(const QList<TItemTrocaPontos> &itens)
{
    qint64 total = 0;
    for (const TItemTrocaPontos &i : itens) {
        total += i.SubtotalPontos();
    }
    return total;
}

QString PontosTexto(qint64 pontos)
{
    return QLocale(QLocale::Portuguese, QLocale::Brazil).toString(pontos);
}

QStringList SqlClientesTrocaPontos()
{
    return {
        QStringLiteral("SELECT p.idPessoa AS ID, p.razaoSocial AS RazaoSocial, p.nomeFantasia AS NomeFantasia,"),
        QStringLiteral("  p.cpfCnpj AS `CPF/CNPJ`, p.rgIe AS `RG/IE`, c.Cidade, c.UF, p.Bairro, p.Logradouro,"),
        QStringLiteral("  p.Numero, p.Complemento, p.Cep, p.tel AS Telefone, p.cel AS Celular, p.email AS Email,"),
        QStringLiteral("  p.limiteCredito AS `Limite Crédito`, r.idVendedor, v.razaoSocial AS NomeVendedor"),
        QStringLiteral("FROM pessoas p"),
        QStringLiteral("LEFT JOIN cidades c ON c.codCidade = p.codCidade"),
        QStringLiteral("LEFT JOIN rotas r ON r.idRota = p.idRota"),
        QStringLiteral("LEFT JOIN pessoas v ON v.idPessoa = r.idVendedor"),
        QStringLiteral("WHERE p.tpCliente = 'S'"),
        QStringLiteral("  AND (p.idPessoa LIKE '%%' OR p.razaoSocial LIKE '%%' OR p.nomeFantasia LIKE '%%'"),
        QStringLiteral("    OR p.cpfCnpj LIKE '%%' OR c.Cidade LIKE '%%' OR c.UF LIKE '%%' OR p.Bairro LIKE '%%'"),
        QStringLiteral("    OR p.Logradouro LIKE '%%' OR p.Numero LIKE '%%' OR p.Complemento LIKE '%%'"),
        QStringLiteral("    OR p.tel LIKE '%%' OR p.cel LIKE '%%' OR p.email LIKE '%%' OR v.razaoSocial LIKE '%%')"),
        QStringLiteral("ORDER BY p.idPessoa"),
    };
}

QStringList SqlProdutosTrocaPontos()
{
    // The factor is a bound value, cast to an exact decimal so that the server rounds the
    // points of 12.50 up to 13 (an approximate product would round the half to even).
    return {
        QStringLiteral("SELECT p.idProduto AS ID, g.descricao AS grupo, p.Nome, p.un AS `Unid.`,"),
        QStringLiteral("  ROUND(p.valVenda * CAST(:%1 AS DECIMAL(15,4)), 0) AS Pontos,")
            .arg(QLatin1String(ParamPontosPorValor)),
        QStringLiteral("  p.cstCOFINS, p.cstICMS, p.cstIPI, p.cstPIS, p.pAgrICMSST, p.pCOFINS, p.pICMS, p.pICMSST,"),
        QStringLiteral("  p.pIPI, p.pPIS, p.pRedICMS, p.pRedICMSST, p.valVenda, p.origem"),
        QStringLiteral("FROM produtos p"),
        QStringLiteral("LEFT JOIN grupo_produtos g ON g.idGrupoProduto = p.idGrupoProduto"),
        QStringLiteral("WHERE p.status = 'A'"),
        QStringLiteral("  AND (p.idProduto LIKE '%%' OR p.Nome LIKE '%%' OR p.codBarras LIKE '%%' OR p.un LIKE '%%'"),
        QStringLiteral("    OR p.valVenda LIKE '%%')"),
        QStringLiteral("ORDER BY p.idProduto"),
    };
}

Currency PontosPorValorDeVenda(TConexao &conexao)
{
    const QString texto = CfgText(conexao, Cfg::CartaoFidelidade_PontosPorValorDeVenda).trimmed();
    bool ok = false;
    const Currency fator = Currency::fromSql(QString(texto).replace(QLatin1Char(','), QLatin1Char('.')), &ok);
    return ok ? fator : Currency(1);
}

QStringList SqlPontuacaoClientes()
{
    return {
        QStringLiteral("SELECT ADDDATE(p.dtLancamento, INTERVAL :validade MONTH) AS dtLancamento,"),
        QStringLiteral("  SUM(IF(p.tipo = 1, p.pontos, -1 * CAST(pontos AS SIGNED))) AS total"),
        QStringLiteral("FROM pontuacao_fidelidade p"),
        QStringLiteral("LEFT JOIN vendas v ON v.idVenda = p.idVenda"),
        QStringLiteral("LEFT JOIN movimentacao m ON m.idMovimentacao = p.idMovimentacao"),
        QStringLiteral("WHERE (v.status IS NULL OR v.status = 'F')"),
        QStringLiteral("  AND (m.stMov IS NULL OR m.stMov <> 'C')"),
        QStringLiteral("  AND p.dtLancamento >= :dtLancamento"),
        QStringLiteral("  AND p.idCliente = :idCliente"),
        QStringLiteral("GROUP BY p.dtLancamento"),
        QStringLiteral("ORDER BY p.dtLancamento"),
    };
}

TTrocaPontos::TTrocaPontos(TDM1 &dm) : m_dm(dm) {}

qint32 SaldoPontosTravado(TConexao &conexao, qint32 idCliente)
{
    QSqlQuery q(conexao.Db());
    if (!q.prepare(QStringLiteral("SELECT idPessoa FROM pessoas WHERE idPessoa = ? FOR UPDATE"))) {
        throw Exception(q.lastError().text());
    }
    q.bindValue(0, idCliente);
    if (!q.exec()) {
        throw Exception(q.lastError().text());
    }
    TPontuacaoBlo blo(&conexao);
    return blo.GetValores(idCliente).Saldo;
}

TReturnInt64 TTrocaPontos::GerarMovimentacao(qint32 idCliente, const QList<TItemTrocaPontos> &itens)
{
    TReturnInt64 r;
    r.Value = -1;
    TConexao &conexao = *m_dm.ZConnection;
    const int natOp = CfgInt(conexao, Cfg::CartaoFidelidade_natOp);
    const QString cfop = CfgText(conexao, Cfg::CartaoFidelidade_cfop, CfgPadrao2).trimmed();
    if (natOp == 0) {
        r.Mensage = QStringLiteral("Selecione uma natureza de operação para cartão fidelidade em configurações livres");
        return r;
    }
    if (cfop.isEmpty() || cfop == QLatin1String("0")) {
        r.Mensage = QStringLiteral("Selecione um CFOP para cartão fidelidade em configurações livres");
        return r;
    }
    try {
        r.Value = gravar(idCliente, itens, QString::number(natOp), cfop);
        r.HasError = false;
    } catch (const Exception &e) {
        r.Value = -1;
        r.Mensage = e.message();
    } catch (const std::exception &e) {
        r.Value = -1;
        r.Mensage = QString::fromUtf8(e.what());
    }
    return r;
}

qint64 TTrocaPontos::gravar(qint32 idCliente, const QList<TItemTrocaPontos> &itens, const QString &natOp,
                            const QString &cfop)
{
    if (!m_dm.zqMovimentacao || !m_dm.zqItens) {
        throw Exception(QStringLiteral("Os dados de movimentação não foram criados."));
    }
    TConexao &conexao = *m_dm.ZConnection;
    const QString infCpl = CfgInfCplNFe(conexao, Empresa.CRT);
    const QString infAdFisco = CfgText(conexao, Cfg::CartaoFidelidade_InfAdFiscoFidelidade);
    bool estoqueOk = false;
    int idEstoque = CfgText(conexao, Cfg::InfoGeral_idEstoquePadraoVenda, CfgPadrao2).trimmed().toInt(&estoqueOk);
    if (!estoqueOk) {
        idEstoque = 1;
    }

    TPessoaDto pessoa(&conexao);
    pessoa.SetIdpessoa(idCliente);

    TDataSet &m = *m_dm.zqMovimentacao;
    TDataSet &i = *m_dm.zqItens;
    TrocaPontos_Devolver devolver(m, i);
    if (!AddSQLCondition(m, QStringLiteral("(1=2)"))) {
        throw Exception(QStringLiteral("Não foi possível abrir as movimentações."));
    }
    const QString uuid = GetUUID(conexao);
    const QDateTime agora = QDateTime::currentDateTime();

    m.Append();
    AplicarPadroesColunas(m, conexao, QStringLiteral("movimentacao"));
    m.FieldByName(QStringLiteral("finNFe"))->SetAsInteger(1);
    TrocaPontos_Texto(m, "stMov", QStringLiteral("M"));
    TrocaPontos_Texto(m, "tpNota", QStringLiteral("NFe"));
    TrocaPontos_Texto(m, "modoMov", QStringLiteral("S"));
    TrocaPontos_Texto(m, "uuId", uuid);
    for (const char *c : {"dtMovimentacao", "dtEmissao"}) {
        m.FieldByName(QLatin1String(c))->SetValue(agora.date());
    }
    for (const char *c : {"hrMovimentacao", "hrEmissao"}) {
        m.FieldByName(QLatin1String(c))->SetValue(agora.time());
    }
    m.FieldByName(QStringLiteral("idNatOp"))->SetValue(natOp.toInt());
    TrocaPontos_Texto(m, "docProprio", QStringLiteral("S"));
    TrocaPontos_Texto(m, "infCpl", infCpl);
    TrocaPontos_Texto(m, "infAdFisco", infAdFisco);
    m.FieldByName(QStringLiteral("idPessoa"))->SetAsInteger(idCliente);
    TrocaPontos_Texto(m, "nomePessoa", pessoa.Razaosocial);
    TrocaPontos_Texto(m, "cpfCnpj", pessoa.Cpfcnpj);
    TrocaPontos_Texto(m, "codcidade", pessoa.Codcidade);
    TrocaPontos_Texto(m, "uf", pessoa.Uf);
    TrocaPontos_Texto(m, "cidade", pessoa.Cidade);
    TrocaPontos_Texto(m, "bairro", pessoa.Bairro);
    TrocaPontos_Texto(m, "logradouro", pessoa.Logradouro);
    TrocaPontos_Texto(m, "numero", pessoa.Numero);
    TrocaPontos_Texto(m, "complemento", pessoa.Complemento);
    TrocaPontos_Texto(m, "cep", pessoa.Cep);
    TrocaPontos_Texto(m, "telefone", pessoa.Tel);
    TrocaPontos_Texto(m, "emial", pessoa.Email);
    if (pessoa.Tipo == QLatin1String("J")) {
        TrocaPontos_Texto(m, "rgIe", pessoa.Rgie);
    }
    m.Post();
    const qint64 id = m.FieldByName(QStringLiteral("idMovimentacao"))->AsInt64();
    if (id <= 0) {
        throw Exception(QStringLiteral("A movimentação não recebeu um código."));
    }

    i.Open();
    TcalcularImpostos calc;
    int numero = 0;
    for (const TItemTrocaPontos &item : itens) {
        calc.SetQtde(Currency(item.Quantidade));
        calc.SetValorUnit(item.vUn);
        calc.SetValorDesconto(Currency());
        calc.SetValorSeguro(Currency());
        calc.SetValorOutrasDespesas(Currency());
        calc.SetFrete(0, Currency());
        calc.ICMS().PercentRed = item.pRedICMS;
        calc.ICMS().Aliquota = item.pICMS;
        calc.ICMSST().PercentAgr = item.pAgrICMSST;
        calc.ICMSST().PercentRed = item.pRedICMSST;
        calc.ICMSST().Aliquota = item.pICMSST;
        calc.PIS().Aliquota = item.pPIS;
        calc.COMFINS().Aliquota = item.pCOFINS;
        calc.IPI().Aliquota = item.pIPI;
        calc.Calcular();

        i.Append();
        AplicarPadroesColunas(i, conexao, QStringLiteral("itens"));
        i.FieldByName(QStringLiteral("idMovimentacao"))->SetAsInt64(id);
        i.FieldByName(QStringLiteral("idItem"))->SetAsInteger(++numero);
        i.FieldByName(QStringLiteral("idProduto"))->SetAsInt64(item.IdProduto);
        i.FieldByName(QStringLiteral("idEstoque"))->SetAsInteger(idEstoque);
        if (TField *nome = i.FindField(QStringLiteral("nome")); nome && !nome->ReadOnly) {
            nome->SetAsString(item.Nome);
        }
        TrocaPontos_Texto(i, "codCfop", cfop);
        TrocaPontos_Valor(i, "qtde", Currency(item.Quantidade));
        TrocaPontos_Valor(i, "valUn", item.vUn);
        TrocaPontos_Valor(i, "subTotal", calc.GetSubTotal());
        TrocaPontos_Texto(i, "cstICMS", item.cstICMS);
        if (TField *orig = i.FindField(QStringLiteral("orig"))) {
            orig->SetAsInteger(item.Origem);
        }
        TrocaPontos_Valor(i, "pRedICMS", item.pRedICMS);
        TrocaPontos_Valor(i, "pICMS", item.pICMS);
        TrocaPontos_Valor(i, "vICMS", calc.ICMS().Valor);
        TrocaPontos_Valor(i, "pAgrICMSST", item.pAgrICMSST);
        TrocaPontos_Valor(i, "pRedICMSST", item.pRedICMSST);
        TrocaPontos_Valor(i, "pICMSST", item.pICMSST);
        TrocaPontos_Valor(i, "vICMSST", calc.ICMSST().Valor);
        TrocaPontos_Texto(i, "cstPIS", item.cstPIS);
        TrocaPontos_Valor(i, "pPIS", item.pPIS);
        TrocaPontos_Valor(i, "vPIS", calc.PIS().Valor);
        TrocaPontos_Texto(i, "cstCOFINS", item.cstCOFINS);
        TrocaPontos_Valor(i, "pCOFINS", item.pCOFINS);
        TrocaPontos_Valor(i, "vCOFINS", calc.COMFINS().Valor);
        TrocaPontos_Texto(i, "cstIPI", item.cstIPI);
        TrocaPontos_Valor(i, "pIPI", item.pIPI);
        TrocaPontos_Valor(i, "vIPI", calc.IPI().Valor);
        i.Post();
    }
    return id;
}

TReturnInt64 TTrocaPontos::Trocar(qint32 idCliente, const QList<TItemTrocaPontos> &itens)
{
    TReturnInt64 r;
    r.Value = -1;
    const qint64 total = TotalTrocaPontos(itens);
    try {
        // The balance shown when the customer was chosen may be stale: another workstation may
        // have spent it since. Under the row lock it is the one that counts.
        if (SaldoPontosTravado(*m_dm.ZConnection, idCliente) < total) {
            r.Mensage = QString::fromUtf8(MsgSaldoExcedido);
            return r;
        }
    } catch (const Exception &e) {
        r.Mensage = e.message();
        return r;
    }
    const TReturnInt64 mov = GerarMovimentacao(idCliente, itens);
    if (mov.HasError) {
        r.Mensage = mov.Mensage;
        return r;
    }
    try {
        TPontuacaoBlo blo(m_dm.ZConnection);
        const TReturnBoolean debito = blo.AddDebito(mov.Value, idCliente, qint32(total));
        if (debito.HasError) {
            r.Mensage = debito.Mensage;
            return r;
        }
    } catch (const Exception &e) {
        r.Mensage = e.message();
        return r;
    }
    r.Value = mov.Value;
    r.HasError = false;
    return r;
}
