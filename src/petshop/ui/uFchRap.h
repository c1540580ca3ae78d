// The item dialog of a service ticket ("Item do RAP"): the pet, the service or product, the
// employee and the hours of one ticket item, the deposit of a hospitalisation. It checks the
// employee's schedule and copies the editors into the item in memory; the ticket screen stores it.
#pragma once

#include "core/uBLO.h"
#include "core/uObjList.h"
#include "core/uReturnCustom.h"
#include "petshop/Dto.ItensVendas.h"
#include "shell/ui/Base.Ficha.h"

#include <QString>
#include <QStringList>
#include <QTime>
#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TButtonEditEx;
class TComboBoxEx2;
class TDataSet;
class TDateEditEx;
class TEditEx;
class TEditNumericEx;
class TlstAuxiliar;

// The rights of the service-ticket screens in the rights catalogue (group "RAP").
void RegistrarDireitosRap();

// The code in the brackets of a coded field, -1 when it holds none.
qint32 RapCodigo(const QLineEdit *aCampo);

class TfchRap : public TbaseFicha
{
    Q_OBJECT
public:
    using TItem = DtoItensVendas::TItemVendaDto;

    explicit TfchRap(QWidget *parent = nullptr);

    TConector *fConector = ConexaoCompartilhada();

    // Shows item aDto of aLista for customer aIdCliente; aVendaAberta false makes it read-only.
    // Raises EParamError "Informe a Lista" or "Informe o Dto". A new item (not in aLista) is
    // added to aLista by OK; until then it stays the caller's.
    void Execute(qint32 aIdCliente, TObjLst<TItem> *aLista, TItem *aDto, bool aVendaAberta);
    // The touch-layout hook; nothing to do here.
    void ConfigForTouch() {}

    TItem *Dto() const { return fDto; }

    // How the search dialogs are run: exec() unless a test answers them.
    static inline std::function<int(TlstAuxiliar &)> ExecutarBusca;

    void BtnOkClick();
    void edtPetPropertiesButtonClick();
    void edtProdutoPropertiesButtonClick();
    void edtFuncionarioPropertiesButtonClick();
    // The checks of OK in their order; Mensage empty when the check showed its own message.
    TReturnBoolean ValidarItem();
    void ConfigurarCampos();

    TEditEx *edtNumReg;
    TButtonEditEx *edtPet;
    TButtonEditEx *edtProduto;
    TButtonEditEx *edtFuncionario;
    TDateEditEx *edtData;
    TComboBoxEx2 *cbHora;
    TComboBoxEx2 *cbHrEntrega;
    TEditNumericEx *edtValorUn;
    TEditNumericEx *edtQuantidade;
    TEditNumericEx *edtSubTotal;
    TEditNumericEx *edtValorDesconto;
    TEditNumericEx *edtValorTotal;
    QPlainTextEdit *mObservacoes;
    TComboBoxEx2 *cbTipoPg;
    TEditNumericEx *edtValorCalcao;
    QLabel *lblFuncionario;
    QLabel *lblValorUn;
    QWidget *liData;
    QWidget *liHora;
    QWidget *liFuncionario;
    QWidget *liHrEntrega;
    QWidget *liProduto;
    QWidget *liTipoPg;
    QWidget *liValorCalcao;
    QWidget *liValor;
    QWidget *lgValores;
    QWidget *lgCalcao;

protected:
    void FormCreate() override;
    bool FormKeyDown(QKeyEvent *event, QWidget *focused) override;

private:
    void Recalcular();
    // The slot time of an hour combo's entry (invalid for "- Sem -" or none).
    static QTime HoraDe(const TComboBoxEx2 *combo);
    static void SelecionarHora(TComboBoxEx2 *combo, const QTime &hora);

    qint32 fIdCliente = -1;
    TObjLst<TItem> *fLista = nullptr;
    TItem *fDto = nullptr;
    // A new item shown here and not yet added to the list by OK.
    std::unique_ptr<TItem> m_novo;
    QWidget *m_focoRecusa = nullptr;
};
