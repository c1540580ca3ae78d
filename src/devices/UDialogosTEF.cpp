#include "devices/UDialogosTEF.h"

namespace UDialogosTEF {

std::unique_ptr<IDialogosSiTef> &Instalado()
{
    static std::unique_ptr<IDialogosSiTef> dialogos;
    return dialogos;
}

} // namespace UDialogosTEF

QString TCampoTEF::TextoInicial(const QString &resposta) const
{
    if (!Mascarado() && Operacao == tcDouble) {
        return QStringLiteral("0,00");
    }
    return resposta;
}

bool TCampoTEF::AceitaCaractere(const QString &textoAtual, QChar caractere, QChar separadorDecimal) const
{
    if (caractere == QLatin1Char('\b') || caractere == QLatin1Char('\r') || caractere == QLatin1Char('\n')) {
        return true;
    }
    if ((Operacao == tcDouble || Operacao == tcCMC7) &&
        !((caractere.isDigit() && caractere.unicode() < 128) || caractere == separadorDecimal)) {
        return false;
    }
    return !(TamanhoMaximo > 0 && textoAtual.size() >= TamanhoMaximo);
}

QString TCampoTEF::ValidarConfirmacao(const QString &texto) const
{
    if (TamanhoMinimo > 0 && texto.size() < TamanhoMinimo) {
        return QStringLiteral("O Tamanho Mínimo para este campo é: ") + QString::number(TamanhoMinimo);
    }
    return QString();
}

IDialogosSiTef *DialogosSiTef()
{
    return UDialogosTEF::Instalado().get();
}

std::unique_ptr<IDialogosSiTef> SetDialogosSiTef(std::unique_ptr<IDialogosSiTef> dialogos)
{
    std::swap(UDialogosTEF::Instalado(), dialogos);
    return dialogos;
}
