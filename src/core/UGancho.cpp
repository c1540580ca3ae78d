#include "core/UGancho.h"

#include "core/UMensagens.h"

void AvisarGanchoAusente(const QString &funcao, const QString &titulo)
{
    ShowMessageBox(funcao + QStringLiteral(" não está disponível."),
                   titulo.isEmpty() ? QStringLiteral("Kelmora") : titulo, MsgFlags::Warning);
}
