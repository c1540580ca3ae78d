#include "app/UTelas.h"

#include "database/UfrmBackup.h"
#include "database/UfrmRestore.h"
#include "shell/UUserControl.h"
#include "shell/UfrmConfiguracoes.h"
#include "shell/UfrmConfiguracoesLivres.h"
#include "shell/UfrmPermissoes.h"
#include "shell/UfrmSobre.h"
#include "shell/UfrmTrocaSenha.h"
#include "shell/UfrmUsuarios.h"

#include <memory>

void RegistrarTelas(TMenuPrincipal &m)
{
    // Acesso
    TfrmPermissoes::SetMenuPrincipal(m.Menu());
    Tela<TfrmUsuarios>(m, "Acesso1", [] { return new TfrmUsuarios(UserControlAtual()); });
    Tela<TfrmTrocaSenha>(m, "TrocarSenha1", [] { return new TfrmTrocaSenha(UserControlAtual()); });
    m.RegistrarTela(QString::fromLatin1(TMenuPrincipal::ItemLoginLogout), QString(), [&m] {
        if (m.LoginLogout) {
            m.LoginLogout();
        }
    });

    // Manutenção
    Tela<TfrmConfiguracoesLivres>(m, "ConfiguracoesLivres1", [&m] { return new TfrmConfiguracoesLivres(m.ConexaoAtual()); });
    Tela<TfrmConfiguracoes>(m, "Configuracoes1");
    Modal(m, "Backup1", [&m](QWidget *pai) { return std::make_unique<TfrmBackup>(&m.ConexaoAtual(), pai); });
    Tela<TfrmRestore>(m, "Restore1", [&m] { return new TfrmRestore(&m.ConexaoAtual()); });
    Modal(m, "Sobre1", [](QWidget *pai) { return std::make_unique<TfrmSobre>(pai); });

    // The price-check terminal file, once its writer exists:
    // m.GravarTerminalGertec = [](TConexao &c, const QString &pasta) { ... TTerminalGertec(c).Salvar(pasta, r) ... };
}
