#include "clinic/ui/uFchPlanoVacinacao.h"

#include "clinic/Blo.PlanosVacinacaoItens.h"
#include "clinic/ui/uFchConsultasDialogo.h"
#include "core/CodedItems.h"
#include "core/Currency.h"
#include "core/Exception.h"
#include "core/UDataSet.h"
#include "core/UMensagens.h"
#include "core/ui/ButtonEditEx.h"
#include "core/ui/EditNumericEx.h"
#include "core/ui/UlstAuxiliar.h"
#include "registries/Dto.Produtos.h"

#include <QDialog>
#include <QKeyEvent>
#include <QPushButton>
#include <QStringList>
#include <cmath>

TfchPlanoVacinacao::TfchPlanoVacinacao(QWidget *parent) : TbaseFicha(parent)
{
    setWindowTitle(QStringLiteral("Ficha do plano de vacinação"));
    edtProduto = new TButtonEditEx(lgCabecalho);
    edtProduto->setObjectName(QStringLiteral("edtProduto"));
    edtProduto->setReadOnly(true);
    edtProduto->setFixedWidth(300);
    edtDosagem = new TEditNumericEx(lgCabecalho);
    edtDosagem->setObjectName(QStringLiteral("edtDosagem"));
    edtDosagem->SetDecimais(3);
    edtDosagem->setFixedWidth(90);
    edtIntervalo = new TEditNumericEx(lgCabecalho);
    edtIntervalo->setObjectName(QStringLiteral("edtIntervalo"));
    edtIntervalo->SetDecimais(0);
    edtIntervalo->setFixedWidth(90);
    AddCampo(QStringLiteral("Produto"), edtProduto, 2);
    AddCampo(QStringLiteral("Dosagem"), edtDosagem);
    AddCampo(QStringLiteral("Intervalo"), edtIntervalo);
    connect(edtProduto, &TButtonEditEx::ButtonClick, this, &TfchPlanoVacinacao::edtProdutoPropertiesButtonClick);
    connect(BtnOk, &QPushButton::clicked, this, &TfchPlanoVacinacao::BtnOkClick);
}

TfchPlanoVacinacao::~TfchPlanoVacinacao() = default;

void TfchPlanoVacinacao::Execute(const std::shared_ptr<TListaItens> &aLista, TItem *aDto)
{
    if (!aLista) {
        throw EParamError(QStringLiteral("Informe a Lista"));
    }
    if (!aDto) {
        throw EParamError(QStringLiteral("Informe o Dto"));
    }
    fLista = aLista;
    if (aLista->Contains(aDto)) {
        m_original = aDto;
        fDto.reset(static_cast<TItem *>(aDto->Clone().release()));
    } else {
        m_original = nullptr;
        fDto.reset(aDto);
    }
    edtProduto->setText(fDto->IdProduto.ToKey() + fDto->Nome.Value());
    edtDosagem->SetValue(fDto->Dosagem.Value().toDouble());
    edtIntervalo->SetValue(fDto->Intervalo.Value());
}

bool TfchPlanoVacinacao::FormKeyDown(QKeyEvent *event, QWidget *focused)
{
    // Enter in "Produto" opens its search instead of saving.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && focused == edtProduto) {
        edtProdutoPropertiesButtonClick();
        return true;
    }
    return TbaseFicha::FormKeyDown(event, focused);
}

void TfchPlanoVacinacao::edtProdutoPropertiesButtonClick()
{
    Guard("edtProdutoPropertiesButtonClick", [this] {
        if (!fDto || !edtProduto->isEnabled() || !edtProduto->Button()->isEnabled()) {
            return;
        }
        // "%%" marks where the search dialog binds the typed text: it never enters the statement.
        const QStringList sql = ConsultasDialogo_SqlMedicamentos();
        ConsultasDialogo_Pesquisar(this, *fConector, ExecutarBusca, QStringLiteral("Lista de Medicamentos"), sql,
                                   {QStringLiteral("tipo"), QStringLiteral("comissaoVenda")}, [this](TDataSet &q) {
                                       edtProduto->setText(
                                           QLatin1Char('[') + q.FieldByName(QStringLiteral("ID"))->AsString() +
                                           QStringLiteral("] ") + q.FieldByName(QStringLiteral("Nome"))->AsString());
                                   });
    });
}

TReturnBoolean TfchPlanoVacinacao::ValidarItem()
{
    TReturnBoolean result;
    result.Clear();
    const BloPlanosVacinacaoItens::TConferenciaItem c = BloPlanosVacinacaoItens::ConferirItem(
        CodeFromBracketText(edtProduto->text()).toLongLong(), edtDosagem->Value(), edtIntervalo->Value());
    if (!c.Aceito()) {
        result.Mensage = c.Mensagem;
        QWidget *foco = edtProduto;
        if (c.Campo == BloPlanosVacinacaoItens::TCampoItem::Dosagem) {
            foco = edtDosagem;
        } else if (c.Campo == BloPlanosVacinacaoItens::TCampoItem::Intervalo) {
            foco = edtIntervalo;
        }
        if (foco->isVisible() && foco->isEnabled()) {
            foco->setFocus(Qt::OtherFocusReason);
        }
        return result;
    }
    result.HasError = false;
    result.Value = true;
    return result;
}

void TfchPlanoVacinacao::BtnOkClick()
{
    Guard("BtnOkClick", [this] {
        if (!fDto || !PodeAgir(BtnOk)) {
            return;
        }
        if (const TReturnBoolean v = ValidarItem(); v.HasError) {
            ShowMessageBox(v.Mensage, windowTitle(), MsgFlags::Error);
            return;
        }
        // The plan screen may have been closed or pointed at another plan, or the vaccine deleted,
        // while this dialog worked on its copy.
        const std::shared_ptr<TListaItens> lista = fLista.lock();
        if (!lista) {
            ShowMessageBox(QStringLiteral("O plano de vacinação desta vacina foi fechado ou trocado."), windowTitle(),
                           MsgFlags::Error);
            Fechar();
            return;
        }
        const qsizetype i = m_original ? lista->IndexOf(m_original) : -1;
        if (m_original && i < 0) {
            ShowMessageBox(QStringLiteral("A vacina foi apagada do plano."), windowTitle(), MsgFlags::Error);
            Fechar();
            return;
        }
        const QString produto = edtProduto->text();
        fDto->IdProduto.SetValue(CodeFromBracketText(produto).toLongLong());
        fDto->Nome.SetValue(TextWithoutBracketCode(produto));
        fDto->Dosagem.SetValue(Currency::fromDouble(edtDosagem->Value()).rounded(4));
        fDto->Intervalo.SetValue(qint32(std::trunc(edtIntervalo->Value())));
        TItem *item = fDto.release();
        if (i >= 0) {
            lista->Delete(i);
            lista->Insert(i, item);
        } else {
            lista->Add(item);
        }
        m_original = nullptr;
        Fechar();
    });
}
