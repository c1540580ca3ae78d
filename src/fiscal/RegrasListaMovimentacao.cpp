#include "fiscal/RegrasListaMovimentacao.h"

#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "core/UConexao.h"
#include "core/UDBUtils.h"
#include "core/UDataSet.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

namespace RegrasListaMovimentacao {

namespace {

void RegrasListaMovimentacao_ExigirModo(const QString &modo, const char *onde)
{
    if (modo != QLatin1String("E") && modo != QLatin1String("S")) {
        throw Exception(QStringLiteral("RegrasListaMovimentacao.%1: \rTipo de movimento inválido: %2")
                            .arg(QLatin1String(onde), modo));
    }
}

} // namespace

QList<TTipoNota> Tipos(const QString &modo)
{
    QList<TTipoNota> t{
        {QStringLiteral("Todos"), {QStringLiteral("CMP")}, true},
        {QStringLiteral("Ajuste"), {QStringLiteral("AJU")}},
        {QStringLiteral("Avaria"), {QStringLiteral("AVA")}},
        {QStringLiteral("CF"), {QStringLiteral("CF")}},
        {QStringLiteral("NF-e"), {QStringLiteral("NFe")}},
        {QStringLiteral("NFC-e"), {QStringLiteral("NFCe")}},
        {QStringLiteral("CF-e"), {QStringLiteral("CFe")}},
        {QStringLiteral("NF1"), {QStringLiteral("NF1")}},
        {QStringLiteral("NFVC"), {QStringLiteral("NVC")}},
        {QStringLiteral("Notas"),
         {QStringLiteral("CF"), QStringLiteral("CNF"), QStringLiteral("NF1"), QStringLiteral("NFe"),
          QStringLiteral("NFCe"), QStringLiteral("CFe"), QStringLiteral("NVC")}},
        {QStringLiteral("Transferência"), {QStringLiteral("TRA")}},
        {QStringLiteral("Uso/Consumo"), {QStringLiteral("SUC")}},
        {QStringLiteral("Vendas"), {QStringLiteral("VB")}},
    };
    if (modo == QLatin1String("S")) {
        t << TTipoNota{QStringLiteral("Produção"), {QStringLiteral("PRO")}};
    }
    return t;
}

QStringList TextosTipos(const QString &modo)
{
    QStringList r;
    for (const TTipoNota &t : Tipos(modo)) {
        r << t.Texto;
    }
    return r;
}

QStringList Situacoes()
{
    return {QStringLiteral("Todos"), QStringLiteral("[M] Montando"), QStringLiteral("[E] Emitida"),
            QStringLiteral("[C] Cancelada")};
}

QString SqlNaturezas(const QString &modo)
{
    RegrasListaMovimentacao_ExigirModo(modo, "SqlNaturezas");
    // The direction is one of two fixed letters, checked above: the literal is the code's own.
    return QStringLiteral("SELECT * FROM nat_op WHERE tipo= '%1' ORDER BY descricao").arg(modo);
}

TCondicao Condicao(const TFiltro &f, const QString &alias)
{
    RegrasListaMovimentacao_ExigirModo(f.Modo, "Condicao");
    const QList<TTipoNota> tipos = Tipos(f.Modo);
    if (f.Tipo < 0 || f.Tipo >= tipos.size()) {
        throw Exception(QStringLiteral("RegrasListaMovimentacao.Condicao: \rTipo de nota inválido: %1").arg(f.Tipo));
    }
    const QString a = alias.isEmpty() ? QString() : alias + QLatin1Char('.');
    TCondicao c;
    c.Linhas << a + QStringLiteral("modoMov= :fModo");
    c.Parametros.insert(QStringLiteral("fModo"), f.Modo);
    c.Linhas << a + QStringLiteral("dtMovimentacao BETWEEN :fInicio AND :fFim");
    c.Parametros.insert(QStringLiteral("fInicio"), f.Inicio.toString(Qt::ISODate));
    c.Parametros.insert(QStringLiteral("fFim"), f.Fim.toString(Qt::ISODate));
    const TTipoNota &t = tipos.at(f.Tipo);
    if (t.Excluir) {
        c.Linhas << a + QStringLiteral("tpNota <> :fTipo0");
        c.Parametros.insert(QStringLiteral("fTipo0"), t.Codigos.first());
    } else {
        QStringList marcas;
        for (int i = 0; i < t.Codigos.size(); ++i) {
            const QString nome = QStringLiteral("fTipo%1").arg(i);
            marcas << QLatin1Char(':') + nome;
            c.Parametros.insert(nome, t.Codigos.at(i));
        }
        c.Linhas << a + QStringLiteral("tpNota IN (") + marcas.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    if (!f.Situacao.isEmpty()) {
        c.Linhas << a + QStringLiteral("stMov= :fSituacao");
        c.Parametros.insert(QStringLiteral("fSituacao"), f.Situacao);
    }
    if (!f.IdNatOp.isEmpty()) {
        c.Linhas << a + QStringLiteral("idNatOp= :fNatOp");
        c.Parametros.insert(QStringLiteral("fNatOp"), f.IdNatOp.toLongLong());
    }
    return c;
}

QStringList SqlBusca(const TCondicao &c)
{
    QStringList sql{
        QStringLiteral("SELECT mo.idMovimentacao AS ID, mo.chaveNFe AS `Chave NF-e`, mo.tpNota AS Tipo, "
                       "mo.modoMov AS Modo, mo.stMov AS `Situação`, mo.dtMovimentacao AS `Movimentação`,"),
        QStringLiteral("  mo.dtEmissao AS `Emissão`, mo.numNF AS `Num. NF\\COO`, mo.nomePessoa AS Nome, "
                       "mo.cpfCnpj AS `CPF\\CNPJ`, mo.totalBruto AS `Total Bruto`, mo.valDesconto AS Descontos,"),
        QStringLiteral("  mo.valAcrecimo AS `Acréscimo`, mo.totalLiquido AS `Total Líquido`, mo.cidade AS Cidade, "
                       "mo.uf AS UF, mo.bairro AS Bairro, mo.logradouro AS Logradouro,"),
        QStringLiteral("  mo.numero AS `Num. End.`, mo.complemento AS `Cmpl.`, mo.numFabricacao AS ECF"),
        QStringLiteral("FROM movimentacao mo"),
    };
    for (int i = 0; i < c.Linhas.size(); ++i) {
        sql << (i == 0 ? QStringLiteral("WHERE ") : QStringLiteral("  AND ")) + c.Linhas.at(i);
    }
    sql << QStringLiteral("  AND (mo.idMovimentacao LIKE '%%' OR mo.chaveNFe LIKE '%%' OR mo.tpNota LIKE '%%' OR "
                          "mo.modoMov LIKE '%%' OR mo.stMov LIKE '%%' OR mo.dtMovimentacao LIKE '%%' OR "
                          "mo.dtEmissao LIKE '%%' OR mo.numNF LIKE '%%' OR mo.nomePessoa LIKE '%%' OR "
                          "mo.cpfCnpj LIKE '%%' OR mo.totalBruto LIKE '%%' OR mo.valDesconto LIKE '%%' OR "
                          "mo.valAcrecimo LIKE '%%' OR mo.totalLiquido LIKE '%%' OR mo.cidade LIKE '%%' OR "
                          "mo.uf LIKE '%%' OR mo.bairro LIKE '%%' OR mo.logradouro LIKE '%%' OR mo.numero LIKE '%%' "
                          "OR mo.complemento LIKE '%%' OR mo.numFabricacao LIKE '%%')")
        << QStringLiteral("ORDER BY mo.idMovimentacao");
    return sql;
}

bool PodeApagar(const QString &tpNota, const QString &chaveNFe, const QString &stMov)
{
    if (tpNota == QLatin1String("CF")) {
        return false;
    }
    return chaveNFe.trimmed().isEmpty() || stMov == QLatin1String("M");
}

bool PodeApagarNoBanco(TConexao &conexao, qint64 idMovimentacao)
{
    QSqlQuery q = ExecBoundQuery(
        conexao,
        QStringLiteral("SELECT tpNota, chaveNFe, stMov FROM movimentacao WHERE idMovimentacao = :id FOR UPDATE"),
        {{QStringLiteral("id"), idMovimentacao}});
    return q.next() && PodeApagar(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
}

bool ConvertivelEmNFe(TConexao &conexao, qint64 idMovimentacao)
{
    QSqlQuery q = ExecBoundQuery(
        conexao,
        QStringLiteral("SELECT tpNota, stMov, chaveNFe FROM movimentacao WHERE idMovimentacao = :id FOR UPDATE"),
        {{QStringLiteral("id"), idMovimentacao}});
    if (!q.next()) {
        return false;
    }
    const QString st = q.value(1).toString();
    return q.value(0).toString() == QLatin1String("VB") && (st == QLatin1String("M") || st == QLatin1String("E")) &&
           q.value(2).toString().trimmed().isEmpty();
}

int LiberarCuponsEnglobados(TConexao &conexao, qint64 idMovimentacao)
{
    // One statement over the references themselves: no list of keys to cut short, however
    // many coupons the note grouped.
    QSqlQuery q = ExecBoundQuery(
        conexao,
        QStringLiteral("UPDATE movimentacao SET englobamento = 'N' WHERE chaveNFe IN (SELECT r.refNFe FROM "
                       "notas_referenciadas r WHERE r.idMovimentacao = :id AND r.refNFe IS NOT NULL AND "
                       "r.refNFe <> '')"),
        {{QStringLiteral("id"), idMovimentacao}});
    int liberados = q.numRowsAffected();
    // ECF coupons have no key: their reference names the COO and the printer's number, which
    // the grouping took from the coupon's series (1 when it holds no number).
    QSqlQuery cf = ExecBoundQuery(
        conexao,
        QStringLiteral("UPDATE movimentacao m JOIN notas_referenciadas r ON r.idMovimentacao = :id AND r.tipo = 3 "
                       "AND r.nCOO = m.numNF SET m.englobamento = 'N' WHERE m.tpNota = 'CF' AND "
                       "m.englobamento = 'S' AND r.nECF = IF(TRIM(IFNULL(m.serie, '')) REGEXP '^[0-9]+$' AND "
                       "CAST(TRIM(m.serie) AS UNSIGNED) > 0, CAST(TRIM(m.serie) AS UNSIGNED), 1)"),
        {{QStringLiteral("id"), idMovimentacao}});
    liberados += cf.numRowsAffected();
    return liberados;
}

qint64 HorasDesdeEmissao(const QDateTime &emissao, const QDateTime &agora)
{
    return emissao.secsTo(agora) / 3600;
}

TPrazoCancelamento PrazoCancelamento(qint64 horas, int limiteHoras)
{
    if (limiteHoras < horas) {
        return TPrazoCancelamento::Vencido;
    }
    return horas > 24 ? TPrazoCancelamento::Pergunta : TPrazoCancelamento::Livre;
}

QString MensagemPrazoVencido(int limiteHoras)
{
    return QStringLiteral("Uma NFe/NFCe só pode ser cancelada em até %1 horas apos sua emissão.").arg(limiteHoras);
}

QString PerguntaMulta()
{
    return QStringLiteral("Uma NFe/NFCe só pode ser cancelada até 24 horas depois da emissão,\r"
                          "após isso o cancelamento é passível de multa de acordo com o estado do emissor.\r"
                          "Deseja efetuar o cancelamento?");
}

int ProximoNumeroNF(TConexao &conexao, int idAidf)
{
    QSqlQuery q = ExecBoundQuery(
        conexao,
        QStringLiteral(
            "SELECT COALESCE(ultimoNumero, 0) AS ultimoNumero, serie FROM aidfs WHERE idAidf = :id FOR UPDATE"),
        {{QStringLiteral("id"), idAidf}});
    if (!q.next()) {
        return 1;
    }
    const QString outro = SerieDeOutroServidor(conexao, q.value(1).toString());
    if (!outro.isEmpty()) {
        throw Exception(outro);
    }
    return q.value(0).toInt() + 1;
}

TServidores Servidores(TConexao &conexao)
{
    TServidores s;
    s.Qtde = qMax(1, CfgInt(conexao, Cfg::MYSQL_QTDESERV));
    s.Id = CfgInt(conexao, Cfg::MYSQL_IDSERV);
    return s;
}

QString SerieDeOutroServidor(TConexao &conexao, const QString &serie)
{
    const TServidores s = Servidores(conexao);
    if (s.Qtde <= 1) {
        return QString();
    }
    const QString numero = serie.trimmed();
    bool ok = !numero.isEmpty();
    for (const QChar c : numero) {
        ok = ok && c.isDigit() && c.unicode() < 128;
    }
    const int resto = ((s.Id % s.Qtde) + s.Qtde) % s.Qtde;
    if (ok && numero.toLongLong() % s.Qtde == resto) {
        return QString();
    }
    return QStringLiteral("A série \"%1\" é numerada por outro servidor: com %2 servidores, este (servidor %3) "
                          "numera só as séries cujo número, dividido por %2, deixa resto %4. Cadastre uma série "
                          "deste servidor.")
        .arg(serie)
        .arg(s.Qtde)
        .arg(s.Id)
        .arg(resto);
}

} // namespace RegrasListaMovimentacao
