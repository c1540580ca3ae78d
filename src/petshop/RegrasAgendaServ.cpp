#include "petshop/RegrasAgendaServ.h"

#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UCatalogoConfig.h"
#include "petshop/Blo.AgendaServ.h"
#include "petshop/Blo.ItensVendas.Pet.h"
#include "petshop/Blo.Vendas.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/Dto.Vendas.h"

#include <QChar>
#include <QDateTime>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <exception>

namespace RegrasAgendaServ {

namespace {

// Fallback ends of the working day, used by HorariosAgenda when a setting can't be read as a time.
const QTime RegrasAgendaServ_Primeiro(8, 0, 0);
const QTime RegrasAgendaServ_Ultimo(18, 0, 0);

// One line of a booking: its key, which must be a number of 1 or more, and the text after it.
struct RegrasAgendaServ_Linha
{
    qint64 Chave = 0;
    QString Texto;
};

// Reads one line of the booking's text, counted from 0, or throws with aNome in the message.
// CriarVendaAgendamento catches the exception and returns it as a refusal.
RegrasAgendaServ_Linha RegrasAgendaServ_LerLinha(const QStringList &aLinhas, int aIndice, const QString &aNome)
{
    if (aIndice >= aLinhas.size()) {
        throw Exception(QStringLiteral("O agendamento não informa ") + aNome + QLatin1Char('.'));
    }
    const QString &linha = aLinhas.at(aIndice);
    bool ok = false;
    const qint64 chave = BracketCode(linha).trimmed().toLongLong(&ok);
    // The bracket is required besides the number, so a plain "12 Banho" is refused whatever
    // BracketCode makes of it. An empty key or one too large for 64 bits clears ok.
    if (!linha.contains(QLatin1Char('[')) || !ok || chave < 1) {
        throw Exception(QStringLiteral("O agendamento não informa ") + aNome + QStringLiteral(": \"") + linha +
                        QLatin1Char('"'));
    }
    return {chave, BracketTextPart(linha, 0)};
}

// Looks up the service's current sale price. Database errors throw, but a product without a row,
// or with a null price, counts as zero and the booking goes on.
Currency RegrasAgendaServ_Preco(TConector *aConector, qint64 aIdProduto)
{
    QSqlQuery q(aConector->Db());
    // Asks the driver for numbers as text, so the price reaches Currency without passing through a
    // double and its rounding.
    q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    if (!q.prepare(QStringLiteral("SELECT valVenda FROM produtos WHERE idProduto = :idProduto"))) {
        throw Exception(BLO::ErrorText(q));
    }
    q.bindValue(QStringLiteral(":idProduto"), aIdProduto);
    if (!q.exec()) {
        throw Exception(BLO::ErrorText(q));
    }
    if (!q.next() || q.value(0).isNull()) {
        return Currency();
    }
    return Currency::fromSql(q.value(0).toString());
}

} // namespace

QTime HoraAgenda(const QString &aTexto, const QTime &aPadrao)
{
    const QString t = aTexto.trimmed();
    // The whole text must match a format, so both are tried: "8:00" fails the first and matches
    // the second. "24:00" or "8h" matches neither and gives aPadrao.
    for (const char *formato : {"H:mm:ss", "H:mm"}) {
        const QTime h = QTime::fromString(t, QLatin1String(formato));
        if (h.isValid()) {
            return h;
        }
    }
    return aPadrao;
}

QList<QTime> Horarios(const QTime &aPrimeiro, const QTime &aUltimo)
{
    QList<QTime> horas;
    // An invalid QTime counts as 0 milliseconds, so without this test it would pass for midnight
    // and yield slots.
    if (!aPrimeiro.isValid() || !aUltimo.isValid()) {
        return horas;
    }
    // Slots are counted from aPrimeiro, not from round half hours: 08:10 to 09:00 gives 08:10 and
    // 08:40, and 08:00 to 18:00 gives 21 slots. Counting in plain seconds matters, since QTime
    // arithmetic wraps at midnight and a late aUltimo might never be passed.
    for (int s = aPrimeiro.msecsSinceStartOfDay() / 1000; s <= aUltimo.msecsSinceStartOfDay() / 1000; s += 1800) {
        horas << QTime::fromMSecsSinceStartOfDay(s * 1000);
    }
    return horas;
}

// Each end falls back on its own: an unreadable first time with a stored last of 17:00 gives 08:00
// to 17:00. A stored first of 19:00 with the default last gives no slots at all.
QList<QTime> HorariosAgenda(TConector &aConector)
{
    const QTime primeiro =
        HoraAgenda(CfgText(aConector, Cfg::InfoGeral_primeiroAgendamento), RegrasAgendaServ_Primeiro);
    const QTime ultimo = HoraAgenda(CfgText(aConector, Cfg::InfoGeral_ultimoAgendamento), RegrasAgendaServ_Ultimo);
    return Horarios(primeiro, ultimo);
}

QString EntradaHora(const QTime &aHora)
{
    return QLatin1Char('[') + aHora.toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(']');
}

TGradeSemanal MontarSemana(const TObjLst<TAgendaServDto> &aLista, const QDate &aDtBase)
{
    TGradeSemanal g;
    for (int i = 0; i < 7; ++i) {
        g.Dias[i] = aDtBase.addDays(i);
    }
    // Next free row of each column, all starting at 0. With three appointments on the first day
    // and one on the second, the grid has three rows and the second day fills just row 0.
    std::array<int, 7> proxima{};
    for (const TAgendaServDto *a : aLista) {
        // Days from aDtBase give the column directly: the base day is 0, the day before it is -1
        // and falls out, as does day 7.
        const qint64 coluna = aDtBase.daysTo(a->DataHora.Value().date());
        if (coluna < 0 || coluna > 6) {
            continue;
        }
        const int linha = proxima[coluna]++;
        // A column advances one row at a time, so linha is at most the current row count and a
        // single append is enough.
        if (linha >= g.Linhas.size()) {
            g.Linhas.append(std::array<QString, 7>{});
        }
        g.Linhas[linha][coluna] = a->ToString();
    }
    if (g.Linhas.isEmpty()) {
        g.Linhas.append(std::array<QString, 7>{});
    }
    return g;
}

QString TituloDia(const QDate &aDia, const QLocale &aLocale)
{
    return aLocale.toString(aDia, QStringLiteral("ddd  dd/MM")).toUpper();
}

qint32 IdDaCelula(const QString &aTexto)
{
    if (aTexto.isEmpty()) {
        return 0;
    }
    // Only the first line counts, because the lines below it carry bracketed keys of their own,
    // such as the service's.
    const QString primeira = aTexto.section(QLatin1Char('\r'), 0, 0);
    if (!primeira.contains(QLatin1Char('['))) {
        return 0;
    }
    // A key that doesn't fit 32 bits clears ok and gives 0, the same as no appointment.
    bool ok = false;
    const qint32 id = BracketCode(primeira).trimmed().toInt(&ok);
    return ok ? id : 0;
}

QList<TLinhaDiaria> MontarDia(const TObjLst<TAgendaServDto> &aLista, const QDate &aDia, qint32 aIdFuncionario,
                              const QList<QTime> &aHorarios)
{
    QList<TLinhaDiaria> linhas;
    for (const TAgendaServDto *a : aLista) {
        const QDateTime dh = a->DataHora.Value();
        // Both the day and the employee must match, so a slot taken by a colleague still shows as
        // free for this one.
        if (dh.date() != aDia || a->IdVendedor.Value() != aIdFuncionario) {
            continue;
        }
        TLinhaDiaria l;
        l.Id = a->IdAgenda.Value();
        l.Hora = dh.time();
        l.Servico = a->Produto.Value();
        l.Profissional = a->Vendedor.Value();
        l.Pet = a->Pet.Value();
        l.Cliente = a->Cliente.Value();
        l.Contatos = a->Concatos.Value();
        linhas << l;
    }
    // A copy of the appointments alone. Free rows are appended to linhas below, and the search
    // must neither see them nor hold iterators into a list that grows.
    const QList<TLinhaDiaria> agendados = linhas;
    for (const QTime &t : aHorarios) {
        // Only an equal time takes a slot. An appointment at 09:10 leaves both 09:00 and 09:30
        // free and gets its own row between them.
        const bool ocupado =
            std::any_of(agendados.cbegin(), agendados.cend(), [&t](const TLinhaDiaria &l) { return l.Hora == t; });
        if (!ocupado) {
            TLinhaDiaria livre;
            livre.Hora = t;
            linhas << livre;
        }
    }
    // Free rows were appended last, so the sort puts them in place. It is stable, which keeps
    // appointments at the same time in aLista's order.
    std::stable_sort(linhas.begin(), linhas.end(),
                     [](const TLinhaDiaria &a, const TLinhaDiaria &b) { return a.Hora < b.Hora; });
    return linhas;
}

// Picks the style in two steps: first the finished item in a sale of status "F", then the item
// status combined with the kind of service.
TEstiloAgenda Estilo(const TAgendaServDto &aAgenda)
{
    using DtoItensVendas::TStatus;
    const TTipoProd tipo = aAgenda.TipoProd.Value();
    const TStatus status = aAgenda.Status.Value();
    // This must come before the switch, which would otherwise give the kind's own concluded style.
    // Both conditions are needed: a pending item keeps its kind's style even when the sale is "F".
    if (status == TStatus::Concluida && aAgenda.StatusVenda.Value() == QLatin1String("F")) {
        return TEstiloAgenda::Concluido;
    }
    switch (status) {
    case TStatus::Pendente:
        switch (tipo) {
        case TTipoProd::Transporte:
            return TEstiloAgenda::TR;
        case TTipoProd::Higiene:
            return TEstiloAgenda::HB;
        case TTipoProd::Consulta:
            return TEstiloAgenda::CN;
        default:
            return TEstiloAgenda::Nenhum;
        }
    case TStatus::Concluida:
        switch (tipo) {
        case TTipoProd::Transporte:
            return TEstiloAgenda::TrConcluido;
        case TTipoProd::Higiene:
            return TEstiloAgenda::HbConcluido;
        case TTipoProd::Consulta:
            return TEstiloAgenda::CNConcluido;
        default:
            return TEstiloAgenda::Nenhum;
        }
    case TStatus::Todos:
    case TStatus::Cancelada:
        return tipo == TTipoProd::Transporte || tipo == TTipoProd::Higiene ? TEstiloAgenda::Cancelado
                                                                           : TEstiloAgenda::Nenhum;
    }
    // Reached only by a status value outside the four cases above.
    return TEstiloAgenda::Nenhum;
}

// The concluded style of each kind is a paler shade of its pending one. Concluido and Cancelado
// share one grey, so the colour alone can't tell them apart.
quint32 CorEstilo(TEstiloAgenda aEstilo)
{
    switch (aEstilo) {
    case TEstiloAgenda::TR:
        return 0x599AFB;
    case TEstiloAgenda::TrConcluido:
        return 0xACCCFD;
    case TEstiloAgenda::HB:
        return 0x2FFF2F;
    case TEstiloAgenda::HbConcluido:
        return 0xAAFFAA;
    case TEstiloAgenda::CN:
        return 0xFF5B5B;
    case TEstiloAgenda::CNConcluido:
        return 0xFF8080;
    case TEstiloAgenda::Concluido:
    case TEstiloAgenda::Cancelado:
        return 0xC0C0C0;
    case TEstiloAgenda::Nenhum:
        break;
    }
    // As a colour 0 would be black, so a caller must treat it as no colour before painting.
    return 0;
}

// A style added to the enumeration gives an empty caption until it has a case here; it also needs
// one in CorEstilo and a place in EstilosLegenda.
QString LegendaEstilo(TEstiloAgenda aEstilo)
{
    switch (aEstilo) {
    case TEstiloAgenda::TR:
        return QStringLiteral("Transporte");
    case TEstiloAgenda::TrConcluido:
        return QStringLiteral("Tansp Con");
    case TEstiloAgenda::HB:
        return QStringLiteral("Higiene");
    case TEstiloAgenda::HbConcluido:
        return QStringLiteral("Higie Con");
    case TEstiloAgenda::CN:
        return QStringLiteral("Consulta");
    case TEstiloAgenda::CNConcluido:
        return QStringLiteral("Cons Con");
    case TEstiloAgenda::Concluido:
        return QStringLiteral("Finalisado");
    case TEstiloAgenda::Cancelado:
        return QStringLiteral("Cancelado");
    case TEstiloAgenda::Nenhum:
        break;
    }
    return QString();
}

// Opened on the 10th, the range runs from the 8th to the 17th with the 10th shown.
TPeriodoAgenda TPeriodoAgenda::Abertura(const QDate &aHoje)
{
    return {aHoje.addDays(-2), aHoje.addDays(7), aHoje};
}

// The edge is tested before the step, so dtBase never falls below dtInicio. From the 10th with
// dtInicio on the 8th, two calls reach the 8th and return false; the third moves dtInicio to the
// 1st, shows the 7th and returns true. The equality test relies on dtBase moving one day at a
// time: a dtBase set outside the range would not make it grow.
bool TPeriodoAgenda::Anterior()
{
    const bool cresce = dtInicio == dtBase;
    if (cresce) {
        dtInicio = dtInicio.addDays(-7);
    }
    dtBase = dtBase.addDays(-1);
    return cresce;
}

// Mirror of Anterior at the upper edge: with dtFim and dtBase on the 17th, dtFim becomes the 24th,
// dtBase the 18th, and the result is true.
bool TPeriodoAgenda::Proximo()
{
    const bool cresce = dtFim == dtBase;
    if (cresce) {
        dtFim = dtFim.addDays(7);
    }
    dtBase = dtBase.addDays(1);
    return cresce;
}

QString Legenda(bool aSemanal, const QDate &aDtBase)
{
    const QString formato = QStringLiteral("dd/MM/yyyy");
    if (!aSemanal) {
        return aDtBase.toString(formato);
    }
    // Six days are added, not seven, because the base day is itself a column: a week from the 10th
    // ends on the 16th.
    return aDtBase.toString(formato) + QStringLiteral("  -  ") + aDtBase.addDays(6).toString(formato);
}

// Returns the number as it stands, negative ones included, so callers test for below 1 rather than
// for 0.
qint64 ChaveCodificada(const QString &aTexto)
{
    if (!aTexto.contains(QLatin1Char(']'))) {
        return 0;
    }
    bool ok = false;
    const qint64 chave = BracketCode(aTexto).trimmed().toLongLong(&ok);
    return ok ? chave : 0;
}

TReturnBoolean ValidarAgendamento(const TAgendamentoDigitado &aDigitado, const QDate &aHoje)
{
    TReturnBoolean r;
    // The refusals below set just the message, so they rely on Clear leaving the result marked as
    // an error.
    r.Clear();
    // Only a new booking is held to today or later; an existing appointment can be edited with its
    // past date.
    if (aDigitado.Novo && aDigitado.Data < aHoje) {
        r.Mensage = QStringLiteral("A data de um agendamento não pode ser inferior a data atual.");
    } else if (!aDigitado.HoraEscolhida) {
        r.Mensage = QStringLiteral("Selecione uma hora para a consulta.");
    } else if (ChaveCodificada(aDigitado.Produto) < 1) {
        r.Mensage = QStringLiteral("Selecione uma consulta.");
    } else if (ChaveCodificada(aDigitado.Veterinario) < 1) {
        r.Mensage = QStringLiteral("Selecione um veterinário.");
    } else if (ChaveCodificada(aDigitado.Cliente) < 1) {
        r.Mensage = QStringLiteral("Selecione um cliente.");
    } else if (ChaveCodificada(aDigitado.Pet) < 1) {
        r.Mensage = QStringLiteral("Selecione um pet.");
    } else {
        r.HasError = false;
        r.Value = true;
    }
    return r;
}

// Posts three rows in an order their keys dictate: the sale, its item, then the appointment that
// points to both. Each refusal is returned at once, with earlier posts left in the caller's open
// transaction, so the caller must roll back on an error and commit on success.
TReturnBoolean CriarVendaAgendamento(TConector *aConector, TAgendaServDto &aAgenda, qint32 aIdPessoaOperador,
                                     const QString &aNomePessoaOperador)
{
    TReturnBoolean r;
    r.Clear();
    try {
        // All four lines and the price are read before the first Post, so a malformed booking
        // leaves nothing to undo.
        const QStringList linhas = aAgenda.ToString().split(QLatin1Char('\r'));
        const RegrasAgendaServ_Linha servico = RegrasAgendaServ_LerLinha(linhas, 1, QStringLiteral("o serviço"));
        const RegrasAgendaServ_Linha funcionario =
            RegrasAgendaServ_LerLinha(linhas, 2, QStringLiteral("o funcionário"));
        const RegrasAgendaServ_Linha pet = RegrasAgendaServ_LerLinha(linhas, 3, QStringLiteral("o pet"));
        const RegrasAgendaServ_Linha cliente = RegrasAgendaServ_LerLinha(linhas, 4, QStringLiteral("o cliente"));
        const Currency preco = RegrasAgendaServ_Preco(aConector, servico.Chave);
        const QDateTime dataHora = aAgenda.DataHora.Value();

        DtoVendas::TVendasDto venda;
        venda.IdCliente.SetValue(qint32(cliente.Chave));
        venda.Tipo.SetValue(DtoVendas::SiglaTipo(DtoVendas::TTipoVenda::PET));
        venda.RazaoSocial.SetValue(cliente.Texto);
        venda.Status.SetValue(QStringLiteral("A"));
        venda.DtVenda.SetValue(dataHora.date());
        venda.HrVenda.SetValue(dataHora.time());
        // One unit without discount or surcharge: a price of 80.00 is the subtotal and total of
        // both the sale and its item.
        venda.Subtotal.SetValue(preco);
        venda.VTotal.SetValue(preco);
        // Without an operator the seller stays at its default of 0. The name is a joined field
        // that is not stored; the row keeps only IdVendedor.
        if (aIdPessoaOperador > 0) {
            venda.IdVendedor.SetValue(aIdPessoaOperador);
            venda.Vendedor.SetValue(aNomePessoaOperador);
        }
        BloVendas::TVendasBlo vendas(aConector);
        vendas.SetDto(&venda);
        const TReturnBoolean vendaGravada = vendas.Post();
        if (vendaGravada.HasError) {
            return vendaGravada;
        }

        DtoItensVendas::TItemVendaDto item;
        // The sale's key exists only once its Post has filled it into venda, which is why the item
        // is built after it.
        item.IdVenda.SetValue(venda.IdVenda.Value());
        item.IdItem.SetValue(1);
        // The item carries the employee who does the service, while the sale carries the operator.
        item.IdVendedor.SetValue(qint32(funcionario.Chave));
        item.Vendedor.SetValue(funcionario.Texto);
        item.IdProduto.SetValue(servico.Chave);
        item.Nome.SetValue(servico.Texto);
        item.IdPet.SetValue(qint32(pet.Chave));
        item.Pet.SetValue(pet.Texto);
        item.DataHora.SetValue(dataHora);
        item.Status.SetValue(DtoItensVendas::TStatus::Pendente);
        item.Qtde.SetValue(Currency(1));
        item.ValUn.SetValue(preco);
        item.VSubTotal.SetValue(preco);
        item.VTotal.SetValue(preco);
        BloItensVendasPet::TItensVendasBlo itens(aConector);
        itens.SetDto(&item);
        const TReturnBoolean itemGravado = itens.Post();
        if (itemGravado.HasError) {
            return itemGravado;
        }

        // Set only after both posts succeed, so an earlier refusal leaves the appointment's links
        // untouched.
        aAgenda.IdVenda.SetValue(venda.IdVenda.Value());
        aAgenda.IdVendaItem.SetValue(item.IdVendaItem.Value());
        TAgendaServBlo agenda(aConector);
        agenda.SetDto(&aAgenda);
        const TReturnBoolean agendaGravada = agenda.Post();
        if (agendaGravada.HasError) {
            return agendaGravada;
        }
        r.HasError = false;
        r.Value = true;
        r.Mensage.clear();
    } catch (...) {
        r.Clear();
        r.Mensage = BLO::ExceptionText(std::current_exception());
    }
    return r;
}

} // namespace RegrasAgendaServ
