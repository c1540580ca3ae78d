#include "petshop/Dto.AgendaServ.h"

#include <QChar>
#include <QStringList>

namespace {

// A name as one line: carriage returns and line feeds dropped.
QString DtoAgendaServ_UmaLinha(const QString &aTexto)
{
    QString s = aTexto;
    s.remove(QLatin1Char('\r'));
    s.remove(QLatin1Char('\n'));
    return s;
}

QString DtoAgendaServ_Chave(qint64 aValor)
{
    return QLatin1Char('[') + QString::number(aValor) + QLatin1String("] ");
}

} // namespace

QString TAgendaServDto::GetTableName() const
{
    return QStringLiteral("agenda_serv");
}

std::unique_ptr<TDto> TAgendaServDto::Create() const
{
    return std::make_unique<TAgendaServDto>();
}

bool TAgendaServDto::TemItem() const
{
    return IdVendaItem.Value() >= 1;
}

QString TAgendaServDto::LinhasAgendamento() const
{
    const QStringList linhas{
        DtoAgendaServ_Chave(IdProduto.Value()) + QLatin1Char(' ') + DtoAgendaServ_UmaLinha(Produto.Value()),
        DtoAgendaServ_Chave(IdVendedor.Value()) + DtoAgendaServ_UmaLinha(Vendedor.Value()),
        DtoAgendaServ_Chave(IdPet.Value()) + DtoAgendaServ_UmaLinha(Pet.Value()),
        DtoAgendaServ_Chave(IdCliente.Value()) + DtoAgendaServ_UmaLinha(Cliente.Value()),
        DtoAgendaServ_UmaLinha(Concatos.Value()),
    };
    return linhas.join(QLatin1Char('\r'));
}

QString TAgendaServDto::ToString() const
{
    const QString cabecalho = DtoAgendaServ_Chave(IdAgenda.Value()) + QLatin1Char(' ') +
                              DataHora.Value().toString(QStringLiteral("dd/MM/yy HH:mm"));
    const QString linhas = TemItem() ? LinhasAgendamento() : Obs.Value();
    return linhas.isEmpty() ? cabecalho : cabecalho + QLatin1Char('\r') + linhas;
}
