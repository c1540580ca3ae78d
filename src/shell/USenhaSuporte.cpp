#include "shell/USenhaSuporte.h"

#include "core/Exception.h"
#include "core/ProgramFolder.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/USenhaHash.h"

#include <algorithm>

namespace {

QString USenhaSuporte_Armazenada(TConexao &conexao)
{
    try {
        return GetConfig(SenhaSuporte::Grupo, SenhaSuporte::Chave, QString(), conexao).toString();
    } catch (const Exception &) {
        return QString();
    }
}

const QString USenhaSuporte_ChaveErros = QStringLiteral("SenhaConfiguracoesErros");
const QString USenhaSuporte_ChaveLibera = QStringLiteral("SenhaConfiguracoesLiberaEm");

QDateTime USenhaSuporte_Agora()
{
    return TTentativasSenhaSuporte::Relogio ? TTentativasSenhaSuporte::Relogio() : QDateTime::currentDateTimeUtc();
}

} // namespace

bool SenhaSuporteDefinida(TConexao &conexao)
{
    return SenhaEhHash(USenhaSuporte_Armazenada(conexao));
}

bool SenhaSuporteConfere(TConexao &conexao, const QString &senha)
{
    if (senha.isEmpty()) {
        return false;
    }
    const QString armazenada = USenhaSuporte_Armazenada(conexao);
    if (SenhaEhHash(armazenada)) {
        return VerificaSenha(senha, armazenada);
    }
    return senha == GetDailySupportPassword();
}

void GravarSenhaSuporte(TConexao &conexao, const QString &senha)
{
    if (senha.isEmpty()) {
        throw Exception(QStringLiteral("GravarSenhaSuporte: \rInforme a senha das configurações."));
    }
    SetConfig(SenhaSuporte::Grupo, SenhaSuporte::Chave, HashSenha(senha), false, conexao);
}

std::function<QDateTime()> TTentativasSenhaSuporte::Relogio;

int TTentativasSenhaSuporte::Erros() const
{
    return std::max(0, InstallationSetting(USenhaSuporte_ChaveErros, QStringLiteral("0")).toInt());
}

int TTentativasSenhaSuporte::SegundosDeEspera() const
{
    const QDateTime libera = QDateTime::fromString(InstallationSetting(USenhaSuporte_ChaveLibera), Qt::ISODate).toUTC();
    if (!libera.isValid()) {
        return 0;
    }
    const qint64 falta = USenhaSuporte_Agora().toUTC().secsTo(libera);
    // A clock set back does not lengthen the wait beyond its longest.
    return int(std::clamp<qint64>(falta, 0, EsperaMaxima));
}

int TTentativasSenhaSuporte::RegistrarErro()
{
    const int erros = Erros() + 1;
    SetInstallationSetting(USenhaSuporte_ChaveErros, QString::number(erros));
    int espera = 0;
    if (erros >= TentativasLivres) {
        const int dobras = std::min(erros - TentativasLivres, 16);
        espera = int(std::min<qint64>(qint64(EsperaInicial) << dobras, EsperaMaxima));
        SetInstallationSetting(USenhaSuporte_ChaveLibera,
                               USenhaSuporte_Agora().toUTC().addSecs(espera).toString(Qt::ISODate));
    }
    return espera;
}

void TTentativasSenhaSuporte::RegistrarAcerto()
{
    SetInstallationSetting(USenhaSuporte_ChaveErros, QStringLiteral("0"));
    SetInstallationSetting(USenhaSuporte_ChaveLibera, QString());
}
