// The rules of the service schedule and its booking dialog, apart from their widgets: the
// half-hour slots from the settings, the rows of the weekly and the daily grid, the style of an
// appointment by its kind and statuses, the loaded range as the user moves day by day, the
// booking's checks, and the turning of a booking into a sale with one pending item.
#pragma once

#include "core/uBLO.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.AgendaServ.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>
#include <QTime>
#include <QtGlobal>
#include <array>

namespace RegrasAgendaServ {

// ---- Slots

// A setting's text as a time of day ("hh:nn:ss" or "hh:nn"); aPadrao when it is none.
QTime HoraAgenda(const QString &aTexto, const QTime &aPadrao);
// From aPrimeiro to aUltimo every 1800 seconds, both ends included; none when aPrimeiro is after
// aUltimo. The list stops at midnight rather than wrap round.
QList<QTime> Horarios(const QTime &aPrimeiro, const QTime &aUltimo);
// The slots of infoGeral/primeiroAgendamento and ultimoAgendamento (08:00:00 and 18:00:00 by
// default, also for a stored text that is no time of day).
QList<QTime> HorariosAgenda(TConector &aConector);
// The booking dialog's hour entry: "[hh:nn:ss]".
QString EntradaHora(const QTime &aHora);

// ---- Weekly grid

struct TGradeSemanal
{
    // The day of each of the seven columns: dtBase and the six days after it.
    std::array<QDate, 7> Dias;
    // Row n holds each day's n-th appointment (in the list's order) as its text; at least one row.
    QList<std::array<QString, 7>> Linhas;
};
// From a list in time order: appointments before dtBase or after its seventh day are left out.
TGradeSemanal MontarSemana(const TObjLst<TAgendaServDto> &aLista, const QDate &aDtBase);
// A column's caption: "ddd  dd/mm" in upper case, by aLocale.
QString TituloDia(const QDate &aDia, const QLocale &aLocale);
// The appointment key between "[" and "]" on the first line of a cell's text; 0 for an empty
// cell or a first line without a numeric key.
qint32 IdDaCelula(const QString &aTexto);

// ---- Daily grid

struct TLinhaDiaria
{
    // IdAgenda of the appointment; 0 on a free slot.
    qint32 Id = 0;
    QTime Hora;
    QString Servico;
    QString Profissional;
    QString Pet;
    QString Cliente;
    QString Contatos;
};
// The appointments of aDia whose employee is aIdFuncionario, and a free row at every slot no
// appointment takes exactly, all by time; two appointments at one time give two rows.
QList<TLinhaDiaria> MontarDia(const TObjLst<TAgendaServDto> &aLista, const QDate &aDia, qint32 aIdFuncionario,
                              const QList<QTime> &aHorarios);

// ---- Styles

enum class TEstiloAgenda : quint8 {
    Nenhum = 0,
    TR,
    TrConcluido,
    HB,
    HbConcluido,
    CN,
    CNConcluido,
    Concluido,
    Cancelado,
};
// The styles that the legend shows, in its order.
inline constexpr std::array<TEstiloAgenda, 8> EstilosLegenda = {
    TEstiloAgenda::TR, TEstiloAgenda::TrConcluido, TEstiloAgenda::HB,        TEstiloAgenda::HbConcluido,
    TEstiloAgenda::CN, TEstiloAgenda::CNConcluido, TEstiloAgenda::Concluido, TEstiloAgenda::Cancelado,
};
// By the item status, the sale status and the service's kind; a booking without sale item has
// none.
TEstiloAgenda Estilo(const TAgendaServDto &aAgenda);
// The colour as 0xRRGGBB (0 for none).
quint32 CorEstilo(TEstiloAgenda aEstilo);
// The legend's caption.
QString LegendaEstilo(TEstiloAgenda aEstilo);

// ---- Loaded range

struct TPeriodoAgenda
{
    // First and last day the user may reach before the range grows, and the day shown.
    QDate dtInicio;
    QDate dtFim;
    QDate dtBase;

    // Today minus 2 days to today plus 7 days, on today.
    static TPeriodoAgenda Abertura(const QDate &aHoje);
    // One day back or forward; true when the range grew by a week first (a load is due).
    bool Anterior();
    bool Proximo();
    // The last day loaded: the weekly grid's columns reach six days past dtBase, and dtBase
    // reaches dtFim before the range grows, so the load goes six days past dtFim.
    QDate FimCarregado() const { return dtFim.addDays(6); }
};
// The period label: the seven columns' first and last day, or the day shown alone.
QString Legenda(bool aSemanal, const QDate &aDtBase);

// ---- Booking dialog

struct TAgendamentoDigitado
{
    QDate Data;
    // The appointment has no key yet.
    bool Novo = true;
    bool HoraEscolhida = false;
    // The four coded fields as shown: "[key] name".
    QString Produto;
    QString Veterinario;
    QString Cliente;
    QString Pet;
};
// The key of a coded field; 0 when it holds none or none that is a number.
qint64 ChaveCodificada(const QString &aTexto);
// The checks in their order; the first refusal ends them.
TReturnBoolean ValidarAgendamento(const TAgendamentoDigitado &aDigitado, const QDate &aHoje);

// ---- Booking into sale

// The booking's lines (service, employee, pet, customer) into a sale "PET" open for the
// customer with one pending item at the service's sale price, and the appointment linked to it
// (aAgenda is posted, with its IdVenda and IdVendaItem set). A missing line, or a key that is
// no number or below 1, fails before anything is written; nothing is committed. The operator's
// person, when above 0, is the sale's seller.
TReturnBoolean CriarVendaAgendamento(TConector *aConector, TAgendaServDto &aAgenda, qint32 aIdPessoaOperador,
                                     const QString &aNomePessoaOperador);

} // namespace RegrasAgendaServ
