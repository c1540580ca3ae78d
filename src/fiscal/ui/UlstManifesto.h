// The list of cargo manifests over the shared manifest query, filtered by emission period and
// situation: emits, prints, mails, copies the key, asks for the service state, cancels, closes
// and deletes a manifest still being built. The work itself is the emission engine's.
#pragma once

#include "shell/ui/UlstBase.h"

#include <QDateTime>
#include <functional>

class QComboBox;
class QDialog;
class TConexao;
class TDateEditEx;
class TlstAuxiliar;

// The list's buttons in the rights catalogue, group "Manifesto Eletrônico".
void RegistrarDireitosManifesto();

class TlstManifesto : public TlstBase
{
    Q_OBJECT
public:
    TlstManifesto();

    // How the list runs its dialogs (search, cancel, close): exec() unless a test answers them.
    static inline std::function<int(QDialog &)> ExecutarDialogo;
    // The clock of the emission and the cancel deadline; the workstation's when empty.
    static inline std::function<QDateTime()> Relogio;

    void cbSituacaoChange();
    void btnMDFeClick();
    void btnSituacaoServicoClick();
    void BitBtn3Click();
    void BitBtn2Click();
    void BitBtn4Click();
    void cxButton1Click();
    void BtnPrintManifestoClick();
    void BtnDeleteManifestoClick();
    void BtnLocalizarClick();

    TDateEditEx *dtpInicio;
    TDateEditEx *dtpFim;
    QComboBox *cbSituacao;
    QPushButton *btnMDFe;
    QPushButton *btnSituacaoServico;
    QPushButton *BitBtn3;
    QPushButton *BitBtn4;
    QPushButton *BitBtn2;
    QPushButton *cxButton1;

protected:
    void FormCreate() override;
    void FormShow() override;

private:
    bool vazia() const;
    QString Campo(const char *nome) const;
    qint64 Id() const;
    // Reads the rows again and stays on the manifest.
    void Reler(qint64 id);
    QDateTime Agora() const;
    TConexao &conexao() const;
};
