#include "petshop/VerificadorAgenda.h"

#include "core/CodedItems.h"
#include "core/DateHelpers.h"
#include "core/Exception.h"
#include "petshop/Blo.AgendaServ.h"
#include "petshop/Dto.AgendaServ.h"
#include "petshop/Dto.ItensVendas.h"
#include "petshop/RegrasAgendaServ.h"

#include <QSqlQuery>
#include <QStringList>
#include <QTime>
#include <QVariant>

namespace {

QDateTime VerificadorAgenda_Segundos(const QDateTime &aMomento)
{
    const QTime t = aMomento.time();
    return QDateTime(aMomento.date(), QTime(t.hour(), t.minute(), t.second()));
}

// Line n of a booking's lines (service 0, professional 1, pet 2, customer 3).
QString VerificadorAgenda_Linha(const QString &aObs, int n)
{
    const QStringList linhas = aObs.split(QLatin1Char('\r'));
    return n < linhas.size() ? linhas.at(n) : QString();
}

} // namespace

namespace VerificadorAgenda {

void TravarProfissional(TConector &aConector, qint32 aIdFuncionario)
{
    QSqlQuery q(aConector.Db());
    if (!q.prepare(QStringLiteral("SELECT idPessoa FROM pessoas WHERE idPessoa = ? FOR UPDATE"))) {
        throw Exception(QStringLiteral("VerificadorAgenda.TravarProfissional: ") + BLO::ErrorText(q));
    }
    q.addBindValue(aIdFuncionario);
    if (!q.exec()) {
        throw Exception(QStringLiteral("VerificadorAgenda.TravarProfissional: ") + BLO::ErrorText(q));
    }
}

QList<TConflito> Conflitos(TConector &aConector, const QDateTime &aMomento, qint32 aIdFuncionario,
                           qint64 aIgnorarItem, qint32 aIgnorarAgenda)
{
    const QDateTime momento = VerificadorAgenda_Segundos(aMomento);
    // The candidates of the hour around the moment; whose professional they are is read below,
    // since a booking without sale item names its professional in its lines only.
    QSqlQuery q(aConector.Db());
    const QString sql = QStringList{
        QStringLiteral("SELECT agenda_serv.idAgenda, COALESCE(agenda_serv.idVendaItem, 0), agenda_serv.dataHora,"),
        QStringLiteral("  agenda_serv.obs, i.idVendaItem, i.idVendedor, i.status, v.status, p.nome, pv.razaoSocial,"),
        QStringLiteral("  a.nome, pc.razaoSocial"),
        QStringLiteral("FROM agenda_serv"),
        QStringLiteral("  LEFT JOIN itens_vendas AS i ON (i.idVendaItem = agenda_serv.idVendaItem)"),
        QStringLiteral("  LEFT JOIN vendas AS v ON (v.idVenda = i.idVenda)"),
        QStringLiteral("  LEFT JOIN produtos AS p ON (p.idProduto = i.idProduto)"),
        QStringLiteral("  LEFT JOIN pessoas AS pv ON (pv.idPessoa = i.idVendedor)"),
        QStringLiteral("  LEFT JOIN pessoas AS pc ON (pc.idPessoa = v.idCliente)"),
        QStringLiteral("  LEFT JOIN pets AS a ON (a.idPet = i.idPet)"),
        QStringLiteral("WHERE agenda_serv.dataHora > :inicio AND agenda_serv.dataHora < :fim"),
        QStringLiteral("ORDER BY agenda_serv.dataHora, agenda_serv.idAgenda"),
    }.join(QLatin1Char('\n'));
    if (!q.prepare(sql)) {
        throw Exception(QStringLiteral("VerificadorAgenda.Conflitos: ") + BLO::ErrorText(q));
    }
    q.bindValue(QStringLiteral(":inicio"), Datas::ToYMDHMS(momento.addSecs(-DuracaoSegundos)));
    q.bindValue(QStringLiteral(":fim"), Datas::ToYMDHMS(momento.addSecs(DuracaoSegundos)));
    if (!q.exec()) {
        throw Exception(QStringLiteral("VerificadorAgenda.Conflitos: ") + BLO::ErrorText(q));
    }
    QList<TConflito> r;
    while (q.next()) {
        TConflito c;
        c.IdAgenda = q.value(0).toInt();
        c.IdVendaItem = q.value(1).toLongLong();
        c.DataHora = q.value(2).toDateTime();
        const QString obs = q.value(3).toString();
        if (c.IdAgenda == aIgnorarAgenda && aIgnorarAgenda > 0) {
            continue;
        }
        qint64 funcionario = 0;
        if (c.IdVendaItem > 0) {
            if (c.IdVendaItem == aIgnorarItem || q.value(4).isNull()) {
                continue;
            }
            const bool cancelado = q.value(6).toInt() == int(DtoItensVendas::TStatus::Cancelada) ||
                                   q.value(7).toString() == QLatin1String("C");
            if (cancelado) {
                continue;
            }
            funcionario = q.value(5).toLongLong();
            c.Servico = q.value(8).toString();
            c.Profissional = q.value(9).toString();
            c.Pet = q.value(10).toString();
            c.Cliente = q.value(11).toString();
        } else {
            funcionario = RegrasAgendaServ::ChaveCodificada(VerificadorAgenda_Linha(obs, 1));
            c.Servico = TextWithoutBracketCode(VerificadorAgenda_Linha(obs, 0)).trimmed();
            c.Profissional = TextWithoutBracketCode(VerificadorAgenda_Linha(obs, 1)).trimmed();
            c.Pet = TextWithoutBracketCode(VerificadorAgenda_Linha(obs, 2)).trimmed();
            c.Cliente = TextWithoutBracketCode(VerificadorAgenda_Linha(obs, 3)).trimmed();
        }
        if (funcionario != aIdFuncionario) {
            continue;
        }
        r << c;
    }
    return r;
}

QString Descrever(const TConflito &aConflito)
{
    QStringList sobre;
    for (const QString &s : {aConflito.Servico, aConflito.Pet}) {
        if (!s.isEmpty()) {
            sobre << s;
        }
    }
    QString texto = QStringLiteral("agendamento [%1] de %2")
                        .arg(aConflito.IdAgenda)
                        .arg(aConflito.DataHora.toString(QStringLiteral("dd/MM/yyyy hh:mm")));
    if (!sobre.isEmpty()) {
        texto += QStringLiteral(" (") + sobre.join(QStringLiteral(", ")) + QLatin1Char(')');
    }
    return texto;
}

TReturnBoolean Agendar(TConector &aConector, TAgendaServDto &aAgenda, bool aAssimMesmo, QList<TConflito> *aConflitos)
{
    if (aConflitos) {
        aConflitos->clear();
    }
    const qint32 funcionario = aAgenda.IdVendedor.Value();
    TravarProfissional(aConector, funcionario);
    if (!aAssimMesmo) {
        const QList<TConflito> c =
            Conflitos(aConector, aAgenda.DataHora.Value(), funcionario, 0, aAgenda.IdAgenda.Value());
        if (!c.isEmpty()) {
            if (aConflitos) {
                *aConflitos = c;
            }
            TReturnBoolean r;
            r.HasError = false;
            r.Value = false;
            return r;
        }
    }
    TAgendaServBlo blo(&aConector);
    blo.SetDto(&aAgenda);
    return blo.Post();
}

} // namespace VerificadorAgenda
