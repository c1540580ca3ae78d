// Grouping a customer's consumer coupons (ECF coupons, CF-e, NFC-e) into one NF-e being
// assembled: the selection text of the chosen coupons, the coupon list's statement and the
// generation itself (header, references, netted items with their taxes, the text for the tax
// authority and the coupons marked as grouped). Nothing here commits: the screen's unit of work
// does, once everything is written.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

class TConexao;

namespace RegrasEnglobamento {

// --- The selection text: one " <id>," per chosen coupon, in the order chosen ----------------------

QString MarcaCupom(qint64 idMovimentacao);
bool Escolhido(const QString &selecao, qint64 idMovimentacao);
// Appends the coupon's marker unless it is there already.
QString Incluir(const QString &selecao, qint64 idMovimentacao);
// Takes the first occurrence of its marker out.
QString Remover(const QString &selecao, qint64 idMovimentacao);
// Included when it was not chosen, removed when it was.
QString Alternar(const QString &selecao, qint64 idMovimentacao);
// The chosen ids as integers, in the order chosen; a marker that is not a whole number above 0
// (the field was edited by hand) raises, so that no text of the field ever reaches SQL.
QList<qint64> Ids(const QString &selecao);

// --- The coupon list -------------------------------------------------------------------------------

struct TFiltroCupons
{
    QDate Inicio;
    QDate Fim;
    qint64 IdPessoa = 0;  // 0: coupons without a customer
    qint64 IdProduto = 0; // 0: every product
};
struct TConsulta
{
    QString Sql;
    QVariantMap Parametros; // bound as :name
};
// The exit coupons not yet grouped of the period, with the columns the list shows ("ID",
// "Dt. Movimentação", "Núm. NF", "Cliente", "Total Líquido", "Chave", "Tipo"), oldest first.
TConsulta SqlCupons(const TFiltroCupons &filtro);
// The items not cancelled of one coupon, for the preview.
TConsulta SqlItensCupom(qint64 idMovimentacao);

// The complementary text of the note: the "InfoGeral"/"infCplNFe" setting, whose default is
// the Simples Nacional text when the company's CRT is 1.
QString TextoComplementar(TConexao &conexao, int crt);

// --- Generation ----------------------------------------------------------------------------------

struct TEnglobamento
{
    QList<qint64> Cupons; // the chosen coupons
    qint64 IdPessoa = 0;  // 0: no customer on the note
    qint64 IdNatOp = 0;
    QDate Inicio; // the screen's period, named in the price-variation lines
    QDate Fim;
    QString InfCpl; // the complementary text
    QDateTime Agora;
};
struct TNotaEnglobada
{
    qint64 IdMovimentacao = 0;
    int Itens = 0;
    QString InfAdFisco;
};

// The ECF number a coupon row carries in its series (the printer's number in the shop); 1, the
// first printer, when the series holds no whole number above 0.
int NumeroEcf(const QString &serie);

// Writes the note on the connection's open transaction and marks the coupons as grouped. The
// coupons are read again under a row lock first: one that is gone, no longer an exit coupon in
// effect or already grouped (by another workstation meanwhile) refuses the whole generation.
// Raises Exception with the cause ("TfrmEmglobamento.GerarNFReferenciadas: ..." for a reference);
// what was written is the caller's to undo.
TNotaEnglobada Gerar(TConexao &conexao, const TEnglobamento &dados);

} // namespace RegrasEnglobamento
