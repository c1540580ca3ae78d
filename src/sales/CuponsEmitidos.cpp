/*
 * Builds one SELECT over movimentacao for both pick lists, runs it on the caller's data set and
 * sizes the grid columns. The two Preparar functions share a helper that sets the text and the
 * kind, then bind their own period parameters, open the query and format its columns, in that
 * order. Chave and Mes read the opened rows by column name, so the names in the base query, the
 * width table and these two readers must stay the same.
 */
#include "sales/CuponsEmitidos.h"

#include "core/UDataSet.h"

#include <QDate>
#include <QVariant>

namespace {

// The text ends inside the WHERE clause, so a caller may only append further AND conditions.
QStringList CuponsEmitidos_Base()
{
    return {QStringLiteral("SELECT dtEmissao, hrEmissao AS `Hr Emissão`, numNF AS `Número`,"),
            QStringLiteral("  totalLiquido AS Valor, chaveNFe AS Chave,"),
            QStringLiteral("  CONCAT(idPessoa, ' - ', nomePessoa) AS Cliente"), QStringLiteral("FROM movimentacao"),
            QStringLiteral("WHERE stMov = 'E'")};
}

// An empty result means "no kind condition": the query then covers the effective movements of
// every kind.
QString CuponsEmitidos_TpNota(TTipoEmissaoDocumento tipo)
{
    switch (tipo) {
    case TTipoEmissaoDocumento::NFCe:
        return QStringLiteral("NFCe");
    case TTipoEmissaoDocumento::CFe:
        return QStringLiteral("CFe");
    default:
        return QString();
    }
}

// The base text with the kind's condition, its parameter set.
void CuponsEmitidos_Preparar(TDataSet &ds, TTipoEmissaoDocumento tipo, const QString &periodo)
{
    QStringList sql = CuponsEmitidos_Base();
    const QString tpNota = CuponsEmitidos_TpNota(tipo);
    if (!tpNota.isEmpty()) {
        sql << QStringLiteral("  AND tpNota = :tpNota");
    }
    sql << QStringLiteral("  AND ") + periodo;
    ds.Close();
    ds.SetSQL(sql);
    // Bound under the same test that added the condition, so the parameter is set only when the
    // text holds its placeholder.
    if (!tpNota.isEmpty()) {
        ds.SetParam(QStringLiteral("tpNota"), tpNota);
    }
}

void CuponsEmitidos_Colunas(TDataSet &ds)
{
    const struct
    {
        const char *nome;
        int largura;
    } colunas[] = {{"Hr Emissão", 8}, {"Número", 10}, {"Valor", 12}, {"Chave", 44}, {"Cliente", 64}};
    // The accented names are narrow literals and need fromUtf8 to match the aliases; a column that
    // is not found is skipped.
    for (const auto &c : colunas) {
        if (TField *f = ds.FindField(QString::fromUtf8(c.nome))) {
            f->DisplayWidth = c.largura;
        }
    }
    if (TField *f = ds.FindField(QStringLiteral("Valor"))) {
        f->IsCurrency = true;
    }
}

} // namespace

namespace CuponsEmitidos {

// 24 * 60 gives 1440 minutes; any kind other than NFC-e gets 30.
int JanelaCancelamento(TTipoEmissaoDocumento tipo)
{
    return tipo == TTipoEmissaoDocumento::NFCe ? 24 * 60 : 30;
}

QString TituloCancelamento(TTipoEmissaoDocumento tipo)
{
    // The 24 hours and 30 minutes are written out here, not taken from JanelaCancelamento: a
    // change of window must be made in both.
    switch (tipo) {
    case TTipoEmissaoDocumento::NFCe:
        return QStringLiteral("Cancelamento NFC-e - Ultímos cupons emitidos em ") + QString::number(24) +
               QStringLiteral(" Horas");
    case TTipoEmissaoDocumento::CFe:
        return QStringLiteral("Cancelamento CF-e - Ultímos cupons emitidos em 30 Minutos");
    default:
        return QString();
    }
}

QString TituloReimpressao(TTipoEmissaoDocumento tipo)
{
    switch (tipo) {
    case TTipoEmissaoDocumento::NFCe:
        return QStringLiteral("Reimpressão de NFC-e");
    case TTipoEmissaoDocumento::CFe:
        return QStringLiteral("Reimpressão de CF-e");
    default:
        return QString();
    }
}

QString SemCupom(bool cancelamento, TTipoEmissaoDocumento tipo)
{
    switch (tipo) {
    case TTipoEmissaoDocumento::NFCe:
        return cancelamento ? QStringLiteral("Não há Nota Fiscal de Consumidor Eletrônico no período de cancelamento.")
                            : QStringLiteral("Não há Nota Fiscal de Consumidor Eletrônico para Reimpressão.");
    case TTipoEmissaoDocumento::CFe:
        return cancelamento ? QStringLiteral("Não há Cupom Fiscal Eletrônico no período de cancelamento.")
                            : QStringLiteral("Não há Cupom Fiscal Eletrônico para Reimpressão.");
    default:
        return QString();
    }
}

void PrepararCancelamento(TDataSet &ds, TTipoEmissaoDocumento tipo)
{
    CuponsEmitidos_Preparar(
        ds, tipo, QStringLiteral("ADDTIME(dtEmissao, hrEmissao) BETWEEN NOW() - INTERVAL :minutos MINUTE AND NOW()"));
    ds.SetParam(QStringLiteral("minutos"), JanelaCancelamento(tipo));
    ds.Open();
    CuponsEmitidos_Colunas(ds);
}

void PrepararReimpressao(TDataSet &ds, TTipoEmissaoDocumento tipo, const QDateTime &inicio, const QDateTime &fim)
{
    CuponsEmitidos_Preparar(ds, tipo, QStringLiteral("ADDTIME(dtEmissao, hrEmissao) BETWEEN :inicio AND :fim"));
    // Both ends are included and cut to whole seconds: an end of 10:59:59.999 is sent as 10:59:59.
    ds.SetParam(QStringLiteral("inicio"), inicio.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ds.SetParam(QStringLiteral("fim"), fim.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    ds.Open();
    CuponsEmitidos_Colunas(ds);
}

QString Chave(const TDataSet &ds, int linha)
{
    return ds.RowValue(linha, ds.FieldByName(QStringLiteral("Chave"))).toString();
}

QString Mes(const TDataSet &ds, int linha)
{
    // 5 March 2024 gives "202403"; a null date gives an empty text.
    return ds.RowValue(linha, ds.FieldByName(QStringLiteral("dtEmissao"))).toDate().toString(QStringLiteral("yyyyMM"));
}

} // namespace CuponsEmitidos
