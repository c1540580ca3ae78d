#include "clinic/Dto.ReceituarioPet.h"

namespace DtoReceituarioPet {

const QStringList &TModoAdminNomes()
{
    static const QStringList nomes{
        QStringLiteral("Sem"),          QStringLiteral("Auricular"),     QStringLiteral("Endovenosa"),
        QStringLiteral("Intradermica"), QStringLiteral("Intramuscular"), QStringLiteral("Intranasal"),
        QStringLiteral("Ocular"),       QStringLiteral("Oral"),          QStringLiteral("Parenteral"),
        QStringLiteral("Respiratoria"), QStringLiteral("Retal"),         QStringLiteral("Subcutanea"),
        QStringLiteral("Sublingual")};
    return nomes;
}

QString TReceituarioPetDto::GetTableName() const
{
    return QStringLiteral("receituario_pet");
}

std::unique_ptr<TDto> TReceituarioPetDto::Create() const
{
    return std::make_unique<TReceituarioPetDto>();
}

qint32 TReceituarioPetDto::GetQtdeAplicacoes() const
{
    const qint32 intervalo = IntervaloHoras.Value();
    if (intervalo == 0) {
        return 0;
    }
    // Integer division cuts toward zero, as the doses a day must be cut (24 / 5 gives 4).
    const qint64 porDia = 24 / qint64(intervalo);
    return qint32(porDia * qint64(DuracaoDias.Value()));
}

Currency TReceituarioPetDto::GetValorTotal() const
{
    if (IntervaloHoras.Value() == 0) {
        return Currency();
    }
    // A whole number times a four-decimal amount: exact, no rounding.
    return ValUn.Value() * GetQtdeAplicacoes();
}

} // namespace DtoReceituarioPet
