// The money of a note: the header's totals and volumes summed from its items in one statement,
// and the down payment and instalments that become its receivables (exits) or payables
// (entries), posted in equal shares whose last one takes the cents left over.
#pragma once

#include "core/Currency.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QtGlobal>

class TConexao;
class TDataSet;
class TDM1;

namespace RegrasTotaisNota {

// The sums of a note's items (0 for a note without items).
struct TTotais
{
    Currency Qtde, Produtos, Desconto, Acrescimo, OutrasDespesas, Frete, Seguro, Pis, Cofins, Ipi, Ii, BaseIcms, Icms,
        BaseIcmsSt, IcmsSt, PesoBruto, PesoLiquido, Fcp, FcpSt, FcpStRet;
};
// `semCancelados`: the items a note's file carries only (a cancelled one is on no document).
TTotais LerTotais(TConexao &conexao, qint64 idMovimentacao, bool semCancelados = false);

// Rounded to cents, an exact half to the even cent.
Currency CentavosMeioParaPar(const Currency &v);
// Products less discount plus freight, insurance, other costs, II and IPI; with `somaIcmsSt`
// also ICMS ST and FCP ST.
Currency TotalLiquido(const TTotais &t, bool somaIcmsSt);

// The header row (put into edit when browsing) gets its totals, each rounded to cents by the
// ABNT rule, and then its volumes.
void AtualizarTotais(TDataSet &movimentacao, const QString &tipoMovimento);
// On exits whose volumes have a species or a brand: the quantity rounded to whole units and the
// weights of the items; nothing when the items weigh nothing.
void AtualizarVolumes(TDataSet &movimentacao, const QString &tipoMovimento);

// `total` in `partes` shares of whole cents, the last one taking what the others leave, so that
// they sum to `total` exactly. Empty for no parts.
QList<Currency> Dividir(const Currency &total, int partes);

// The figure a note's receivables (or payables) are written from, and what to tell the user when
// it is not the stored total. An NF-e always carries its ICMS ST and FCP ST in vNF (layout 4.00,
// group W02: vNF is the sum with vST and vFCPST, and a differing vNF is refused, rejection 610),
// so with "Somar ICMS ST ao Total" on "NÃO" the instalments follow the total the file carries,
// and its duplicates are the receivables.
struct TBaseParcelas
{
    Currency Valor;
    QString Aviso; // empty when the stored total is the base
};
TBaseParcelas BaseDasParcelas(TConexao &conexao, qint64 idMovimentacao, const QString &especie, bool somaIcmsSt,
                              const Currency &totalLiquido);

struct TPedidoParcelas
{
    qint64 IdMovimentacao = 0;
    bool Saida = true; // receivables; payables on entries
    Currency TotalLiquido;
    bool Entrada = false; // a down payment besides the instalments
    int QtdeParcelas = 0;
    int Intervalo = 30;
    int IdCaixa = 0;
    QString CodTipoPg;
    QString CodContasCaixa;
    qint32 IdPessoa = 0;
    qint32 IdOperador = 0;
    QString NumNF;
    int DiaVencimento = 0;
    QDateTime Hoje;
};

// The first refusal of the amounts ("Valor da Nota ...", "Deve existir ..."); empty when none.
QString ConferirValores(const TPedidoParcelas &p);
// The person's due day (0 when none).
int DiaVencimento(TConexao &conexao, qint32 idPessoa);
// The note's receivables (exits) or payables (entries) as its NF-e or NFC-e carries them (its own
// kind, remainders of partial payments left out) against the document's total, vNF (the items the
// document carries, ICMS ST and FCP ST always in): an own document's duplicates and payments are
// its receivables, and a builder that spread a difference over them would bill what the shop
// does not collect. The refusal ("As parcelas somam R$ 167,40 e a NF-e R$ 215,64; gere as
// parcelas novamente."), empty when they add up to the cent or the note has none.
QString ConferirParcelas(TConexao &conexao, qint64 idMovimentacao, bool saida);

// The listed accounts of the note (its own kind, remainders of partial payments left out) with
// a settlement: the refusal naming the first of them, empty when none is settled. With
// `travar` the listed rows stay locked until the caller's transaction ends.
QString ContaBaixada(TConexao &conexao, qint64 idMovimentacao, bool saida, bool travar);
// Inside the caller's unit of work: the listed accounts locked and, when none is settled, deleted
// and replaced by the down payment (parcela 0) and the instalments 1..n; the refusal otherwise
// (nothing written). A failure of the posting raises: the caller undoes the unit.
QString GerarParcelas(TDM1 &dm, const TPedidoParcelas &p);

} // namespace RegrasTotaisNota
