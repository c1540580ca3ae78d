// The technical settings screen of a company and its workstation: one tab per area, each a
// TAbaConfiguracao. "Salvar" checks every tab before anything is written, then writes them in
// tab order and commits; a failure rolls the database back and puts the settings file back.
// Access is the menu item's right: the screen itself asks for no password.
#pragma once

#include "shell/ui/UfraConfigComum.h"

#include <QList>
#include <QString>
#include <QWidget>
#include <functional>

class QPushButton;
class QTabWidget;
class TAbaConfiguracao;
class TConexao;
class TDataSet;
class TlstAuxiliar;

class TfrmConfiguracoes : public QWidget
{
    Q_OBJECT
public:
    // Tab positions once every tab is in; tabs inserted in increasing order land there.
    enum TIndiceAba {
        AbaEmpresa = 0,
        AbaContador = 1,
        AbaConexao = 2,
        AbaNFe = 3,
        AbaSAT = 4,
        AbaNFSe = 5,
        AbaMiniImpressora = 6,
        AbaRecarga = 7,
        AbaTEF = 8,
        AbaBalanca = 9,
        AbaGeral = 10,
    };

    explicit TfrmConfiguracoes(QWidget *parent = nullptr);
    ~TfrmConfiguracoes() override;

    // Puts a tab at `indice` (clamped to the tabs present); the screen takes ownership.
    void InserirAba(int indice, TAbaConfiguracao *aba, const QString &titulo);
    QTabWidget *Abas() const { return m_abas; }

    // "Salvar": true when everything was written and committed (the screen then closes).
    bool Salvar();
    // "Cancelar": closes, discarding the record's changes.
    void Cancelar();

    TDataSet *ZQMestre() const { return m_mestre; }
    TConexao &Conexao() const { return *m_conexao; }

    // Opens the POS terminals list (a registries screen, so bound by the table of screens).
    static inline std::function<void()> AbrirCadastroMaquinetas;
    // What a first NFC-e still lacks, as the one message the counter gives (empty: nothing
    // missing). A save that leaves "Usar NFC-e" on shows it, so a shop turning NFC-e on learns the
    // rest at once instead of at its first sale. The sales engine answers, so the table of
    // screens binds it.
    static inline std::function<QString(TConexao &)> PendenciasNFCe;
    // The dialog seams of the tabs (UfraConfigComum.h), by the names the screen gives them.
    static inline auto &EscolherPasta = TDialogosConfiguracao::EscolherPasta;
    static inline auto &EscolherArquivo = TDialogosConfiguracao::EscolherArquivo;
    static inline auto &ExecutarPesquisa = TDialogosConfiguracao::ExecutarPesquisa;

    // Refreshes the program-wide company record from the current row of `empresa`.
    static void AtualizarEmpresaGlobal(const TDataSet &empresa);

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void carregar();
    void avisarPendenciasNFCe();
    QList<TAbaConfiguracao *> abas() const;

    TConexao *m_conexao = nullptr;
    TDataSet *m_mestre = nullptr;
    QTabWidget *m_abas = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
    bool m_carregado = false;
    bool m_fechando = false;
};
