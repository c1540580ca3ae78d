#include "shell/USenhaSuporte.h"

#include "core/Exception.h"
#include "core/UConfig.h"
#include "core/UConfiguracoes.h"
#include "core/USenhaHash.h"

namespace {

QString USenhaSuporte_Armazenada(TConexao &conexao)
{
    try {
        return GetConfig(SenhaSuporte::Grupo, SenhaSuporte::Chave, QString(), conexao).toString();
    } catch (const Exception &) {
        return QString();
    }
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
