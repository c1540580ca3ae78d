#include "app/UTelas.h"

#include "core/UMDI.h"
#include "database/UfrmBackup.h"
#include "devices/UTelasCaixa.h"
#include "devices/UrptFechamentoCaixa.h"
#include "registries/UCatalogos.h"
#include "registries/UCategorias.h"
#include "registries/UClassificacao.h"
#include "registries/UMaquinetaPOS.h"
#include "registries/UMarcas.h"
#include "registries/UNaturezaOperacao.h"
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

    // Cadastro
    RegistrarDireitosCatalogos();
    Tela<TlstClassificacao>(m, "Classificacoes1");
    Tela<TlstCategorias>(m, "Categorias1");
    Tela<TlstMarcas>(m, "Marcas1");

    // Estoque > Base NF
    Tela<TlstNaturezaOperacao>(m, "NaturezadeOperacao1");

    // Caixa
    RegistrarTelasCaixa();
    Tela<TrptFechamentoCaixa>(m, "FechamentodoCaixa1");

    // Manutenção
    Tela<TfrmConfiguracoesLivres>(m, "ConfiguracoesLivres1", [&m] { return new TfrmConfiguracoesLivres(m.ConexaoAtual()); });
    Tela<TfrmConfiguracoes>(m, "Configuracoes1");
    // The POS terminals list has no menu item: the SAT tab of the settings opens it.
    TfrmConfiguracoes::AbrirCadastroMaquinetas = [] { MDI.CriaForm<TlstMaquinetaPOS>(); };
    Modal(m, "Backup1", [&m](QWidget *pai) { return std::make_unique<TfrmBackup>(&m.ConexaoAtual(), pai); });
    Tela<TfrmRestore>(m, "Restore1", [&m] { return new TfrmRestore(&m.ConexaoAtual()); });
    Modal(m, "Sobre1", [](QWidget *pai) { return std::make_unique<TfrmSobre>(pai); });

    // The price-check terminal file, once its writer exists:
    // m.GravarTerminalGertec = [](TConexao &c, const QString &pasta) { ... TTerminalGertec(c).Salvar(pasta, r) ... };
}
