// The label settings window: printer port, model, resolution, label type, columns, back-feed,
// advance, temperature and the label geometry of a settings group ("Etiqueta"), with a
// preview of the liner. Ok e Sair writes every key in one transaction: all or none.
#pragma once

#include "shell/ui/UBaseForm.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class TComboBoxEx2;
class TConexao;
class TSpinEditEx;

class TfrmConfigEtiqueta : public TBaseForm
{
    Q_OBJECT
public:
    // On the data module's shared connection unless another is given (not owned).
    explicit TfrmConfigEtiqueta(TConexao *conexao = nullptr);

    // Loads the controls from settings group `Grupo`; a `qtdeColunas` other than -1 fixes the
    // column count and disables its list.
    void SetConfiguracao(const QString &Grupo, int qtdeColunas);
    // Writes every key into the group and commits once, then closes; on a failure nothing is
    // kept, the message is shown and the window stays open with what was chosen.
    void BtnOkClick();
    void btnSairClick();
    // The preview of the liner in pPapel, one pixel per unit.
    void DesenharExemplo();
    // "Inverter" only for the clothing tags in three columns; unchecked when hidden.
    void AjustarInverter();

    QComboBox *cbPorta;
    QComboBox *cbModelo;
    QComboBox *cbDPI;
    TComboBoxEx2 *cbTipo;
    TComboBoxEx2 *cbQtdeColunas;
    TComboBoxEx2 *cbRetorno;
    TSpinEditEx *seAvanco;
    QCheckBox *cbInverter;
    TSpinEditEx *seTemp;
    TSpinEditEx *seBorda;
    TSpinEditEx *seIntervalo;
    TSpinEditEx *seLargura;
    TSpinEditEx *seAltura;
    TSpinEditEx *seMargemSuperior;
    TSpinEditEx *seMargemEsquerda;
    QFrame *pPapel;
    QFrame *shpEtiqueta[3];
    QLabel *lblExemplo[3];
    QPushButton *btnOk;
    QPushButton *btnSair;

private:
    TConexao *conexao() const;
    void gravar();

    QString FGrupo;
    TConexao *m_conexao;
};
