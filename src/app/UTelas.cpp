#include "app/UTelas.h"

#include "core/ui/UMDI.h"
#include "database/ui/UfrmBackup.h"
#include "registries/ui/UCatalogos.h"
#include "registries/ui/UCategorias.h"
#include "registries/ui/UClassificacao.h"
#include "registries/ui/UMaquinetaPOS.h"
#include "registries/ui/UMarcas.h"
#include "registries/ui/UNaturezaOperacao.h"
#include "database/ui/UfrmRestore.h"
#include "shell/UUserControl.h"
#include "shell/ui/UfrmConfiguracoes.h"
#include "shell/ui/UfrmConfiguracoesLivres.h"
#include "shell/ui/UfrmPermissoes.h"
#include "shell/ui/UfrmSobre.h"
#include "shell/ui/UfrmTrocaSenha.h"
#include "shell/ui/UfrmUsuarios.h"
#include "devices/ui/UTelasCaixa.h"
#include "devices/ui/UrptFechamentoCaixa.h"
#include "finance/ui/uFrmDevolucaoCredito.h"
#include "petshop/ui/uFrmAniversariantes.h"
#include "petshop/ui/uLstPets.h"
#include "registries/Blo.SetoresPorOperador.h"
#include "registries/ui/UfchPessoas.h"
#include "registries/ui/UlstOperadores.h"
#include "shell/ui/UPrincipal.h"
#include "stock/ui/UEstoqueDialogos.h"

#include <memory>

void RegistrarTelas(TMenuPrincipal &m)
{
    // The search dialog and the choosers through which the stock lookup asks the user.
    InstalarDialogosEstoque();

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
    RegistrarDireitosPessoas();
    RegistrarDireitosOperadores();
    Tela<TlstOperadores>(m, "SetoresporOperador1");
    // At login the operator's person is the operator's first link to a sector.
    TfrmPrincipal::LerPessoaOperador = [](TConexao &conexao, int idOperador) {
        TfrmPrincipal::TPessoaOperador p;
        TSetoresPorOperadorBlo blo(&conexao);
        const TReturnObjLst<TSetoresPorOperadorDto> links = blo.SelectBy(QStringLiteral("idOperador"), idOperador);
        p.HasError = links.HasError;
        p.Mensage = links.Mensage;
        if (!links.HasError && links.Value && links.Value->First()) {
            const TSetoresPorOperadorDto *l = links.Value->First();
            p.Encontrado = true;
            p.IdPessoa = l->IdPessoa.Value();
            p.RazaoSocial = l->RazaoSocial.Value();
        }
        return p;
    };
    RegistrarDireitosPets();
    Tela<TlstPets>(m, "Pets1");
    Tela<TfrmAniversariantes>(m, "Aniversariantes1");

    // Estoque > Base NF
    Tela<TlstNaturezaOperacao>(m, "NaturezadeOperacao1");

    // Caixa
    RegistrarTelasCaixa();
    Tela<TrptFechamentoCaixa>(m, "FechamentodoCaixa1");

    // Financeiro
    Modal(m, "DevolucaodeCredito1", [](QWidget *pai) { return std::make_unique<TfrmDevolucaoCredito>(pai); });

    // Manutenção
    Tela<TfrmConfiguracoesLivres>(m, "ConfiguracoesLivres1",
                                  [&m] { return new TfrmConfiguracoesLivres(m.ConexaoAtual()); });
    Tela<TfrmConfiguracoes>(m, "Configuracoes1");
    // The POS terminals list has no menu item: the SAT tab of the settings opens it.
    TfrmConfiguracoes::AbrirCadastroMaquinetas = [] { MDI.CriaForm<TlstMaquinetaPOS>(); };
    Modal(m, "Backup1", [&m](QWidget *pai) { return std::make_unique<TfrmBackup>(&m.ConexaoAtual(), pai); });
    Tela<TfrmRestore>(m, "Restore1", [&m] { return new TfrmRestore(&m.ConexaoAtual()); });
    Modal(m, "Sobre1", [](QWidget *pai) { return std::make_unique<TfrmSobre>(pai); });

    // The price-check terminal file, once its writer exists:
    // m.GravarTerminalGertec = [](TConexao &c, const QString &pasta) { ... TTerminalGertec(c).Salvar(pasta, r) ... };
}
